/*
 * Makes throwaway TLS credentials in memory with OpenSSL and writes text to temporary files for
 * tests. A CA object generates a P-256 key and signs its own certificate once, in its constructor;
 * each later issue call makes a fresh key and a certificate signed by that CA key. Both kinds
 * start from the same unsigned certificate builder, gain their extensions, and are signed last.
 * OpenSSL objects sit in owning pointers, so a failure, reported as std::runtime_error, releases
 * what was built so far.
 */
#include "testing/test_tls.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace korvel::testing {

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("test TLS: ") + what);
}

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Cert = std::unique_ptr<X509, CertDeleter>;

struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) fail("key generation");
  return key;
}

// The memory BIO keeps ownership of the bytes it points to, so they are copied out here, before
// the caller's BIO is freed.
std::string drain(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string pem_of(X509* cert) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) fail("writing a certificate");
  return drain(bio.get());
}

std::string key_pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    fail("writing a key");
  }
  return drain(bio.get());
}

// The context lets OpenSSL derive values: "hash" reads the public key of `cert`, and "keyid" reads
// the subject key identifier of `issuer`. Both must therefore be in place before the call. For a
// self-signed certificate, pass the same object twice.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) fail("building an extension");
  const int added = X509_add_ext(cert, extension, -1);
  // X509_add_ext stores a copy, so this one is freed whether or not adding succeeded.
  X509_EXTENSION_free(extension);
  if (added != 1) fail("adding an extension");
}

// Leaves the issuer name, extensions and signature to the caller.
Cert new_certificate(EVP_PKEY* subject_key, const std::string& common_name, long serial) {
  Cert cert(X509_new());
  if (!cert) fail("allocating a certificate");
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour in the past tolerates small clock differences; the certificate expires two
  // days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
  X509_set_pubkey(cert.get(), subject_key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  return cert;
}

// Shared by all CAs in the process, so no two certificates made here get the same serial, even
// from different threads.
std::atomic<long> next_serial{1};

}  // namespace

struct TestCa::Impl {
  Key key;
  Cert cert;
  std::string pem;
};

TestCa::TestCa(std::string_view common_name) : impl_(std::make_unique<Impl>()) {
  impl_->key = new_key();
  impl_->cert = new_certificate(impl_->key.get(), std::string(common_name), next_serial++);
  // Issuer equal to subject makes this a self-signed root.
  X509_set_issuer_name(impl_->cert.get(), X509_get_subject_name(impl_->cert.get()));
  add_extension(impl_->cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(impl_->cert.get(), impl_->cert.get(), NID_key_usage,
                "critical,keyCertSign,cRLSign");
  add_extension(impl_->cert.get(), impl_->cert.get(), NID_subject_key_identifier, "hash");
  // The signature covers the fields and extensions, so any change after this point would
  // invalidate it. X509_sign returns the signature's length, hence the test against 0.
  if (X509_sign(impl_->cert.get(), impl_->key.get(), EVP_sha256()) == 0) fail("signing the CA");
  impl_->pem = pem_of(impl_->cert.get());
}

TestCa::~TestCa() = default;

const std::string& TestCa::certificate_pem() const {
  return impl_->pem;
}

TestCertificate TestCa::issue(const std::vector<std::string>& dns_names,
                              const std::vector<std::string>& ip_addresses) const {
  Key key = new_key();
  const std::string common_name = dns_names.empty() ? std::string("test server") : dns_names[0];
  Cert cert = new_certificate(key.get(), common_name, next_serial++);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(impl_->cert.get()));
  std::string names;
  for (const auto& dns : dns_names) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
  for (const auto& ip : ip_addresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
  add_extension(cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), impl_->cert.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(cert.get(), impl_->cert.get(), NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), impl_->cert.get(), NID_authority_key_identifier, "keyid:always");
  if (!names.empty()) add_extension(cert.get(), impl_->cert.get(), NID_subject_alt_name, names);
  if (X509_sign(cert.get(), impl_->key.get(), EVP_sha256()) == 0) fail("signing a certificate");
  // The leaf comes before the CA certificate, the order TLS expects of a chain file.
  return TestCertificate{pem_of(cert.get()) + impl_->pem, key_pem(key.get())};
}

TempFile::TempFile(std::string_view contents, std::string_view suffix) {
  // A fresh file under an unpredictable name, made by this call alone: a name that could be
  // guessed would let anyone sharing the temporary directory plant a file (a CA of their own)
  // or a link in its place first.
  std::string pattern = (std::filesystem::temp_directory_path() / "vessamy-test-XXXXXX").string() +
                        std::string(suffix);
  // Replaces the six X's in place, so `pattern` holds the real path afterwards; the suffix length
  // tells it where they end.
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) fail("creating a temporary file");
  path_ = pattern;
  std::size_t written = 0;
  // write may accept only part of the data, so the loop continues from the first unwritten byte.
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != contents.size() || !closed) {
    std::error_code ignored;
    // A throwing constructor never runs the destructor, so the incomplete file is removed here.
    std::filesystem::remove(path_, ignored);
    fail("writing a temporary file");
  }
}

TempFile::~TempFile() {
  // The error_code overload keeps a failed removal, such as a file already gone, from throwing out
  // of the destructor.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace korvel::testing
