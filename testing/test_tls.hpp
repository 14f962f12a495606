#pragma once

// Certificates made at test time with the OpenSSL API: a certificate authority and server
// certificates that it signs. Nothing is written to disk except through `TempFile`, which
// removes its file again.
//
//   korvel::testing::TestCa ca;
//   auto server_certificate = ca.issue_localhost();        // localhost and 127.0.0.1
//   korvel::testing::TempFile trust(ca.certificate_pem());  // a CA bundle for a client

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

struct TestCertificate {
  std::string certificate_pem;  // the server certificate, then the CA that signed it
  std::string private_key_pem;
};

class TestCa {
 public:
  // A new CA: an EC P-256 key and a self-signed certificate valid for two days.
  explicit TestCa(std::string_view common_name = "Vessamy Test CA");
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  const std::string& certificate_pem() const;

  // A server certificate (serverAuth) for these DNS names and IP addresses.
  TestCertificate issue(const std::vector<std::string>& dns_names,
                        const std::vector<std::string>& ip_addresses) const;
  TestCertificate issue_localhost() const { return issue({"localhost"}, {"127.0.0.1"}); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A file in the temporary directory holding `contents`, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(std::string_view contents, std::string_view suffix = ".pem");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace korvel::testing
