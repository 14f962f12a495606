// The member list's model at the size of a large server: bringing a 10,000-member list up
// to date after one presence change (the rows rebuilt, then one row moved and the group
// headers' counts changed; or, as the binding does it, just that row moved and changed),
// and a rebuild that finds nothing changed.
#include <benchmark/benchmark.h>

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/snapshot.hpp"
#include "desktop/ui/binding/nav_members_binding.hpp"

namespace {

using namespace korvel;

core::ServerSnapshot members_server(std::size_t count) {
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  };
  static constexpr std::string_view kSyllables[] = {"ka", "Lo", "mi",  "Ra", "zu", "Te",
                                                    "no", "Vi", "sha", "Qe", "do", "Ny"};
  core::ServerSnapshot s;
  s.server_id = "bench";
  for (int r = 0; r < 20; ++r) {
    core::Role role;
    role.id = "role-" + std::to_string(r);
    role.color = r % 3 == 0 ? "" : "#" + std::to_string(100000 + r * 37);
    role.position = r % 7;
    s.roles.push_back(std::move(role));
  }
  for (std::size_t i = 0; i < count; ++i) {
    core::Member m;
    m.user_id = "user-" + std::to_string(i);
    for (std::uint32_t p = 2 + next() % 3; p > 0; --p) m.display_name += kSyllables[next() % 12];
    m.status = static_cast<core::UserStatus>(next() % 4);
    m.role_ids.push_back("role-" + std::to_string(next() % 20));
    s.members.push_back(std::move(m));
  }
  return s;
}

// That server as the member list's views see it.
struct BenchServer {
  explicit BenchServer(std::size_t members) : snapshot(members_server(members)) {
    active.server_id = "bench";
    active.snapshot = &snapshot;
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  core::ServerSnapshot snapshot;
  desktop::views::nav::ActiveServer active;
  const desktop::views::nav::NavHelpers helpers;
};

// One member switches between online and offline on every run: the rows are rebuilt from
// the snapshot and the model moves that one row.
void BM_MemberModelPresenceChange(benchmark::State& state) {
  BenchServer server(static_cast<std::size_t>(state.range(0)));
  core::ServerSnapshot& snapshot = server.snapshot;
  const desktop::views::nav::ActiveServer& active = server.active;
  const desktop::views::nav::NavHelpers& helpers = server.helpers;
  QObject owner;
  auto* model = desktop::ui::make_member_list_model(&owner);
  model->update(desktop::ui::member_list_rows(active, helpers));
  core::Member& mover = snapshot.members[snapshot.members.size() / 3];
  for (auto _ : state) {
    mover.status = mover.status == core::UserStatus::Online ? core::UserStatus::Offline
                                                            : core::UserStatus::Online;
    model->update(desktop::ui::member_list_rows(active, helpers));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemberModelPresenceChange)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same change as the member list's binding makes it: only the changed member's row
// moves and changes, its group headers change and the rows it passed get their element ids.
void BM_MemberListRowsPresenceChange(benchmark::State& state) {
  BenchServer server(static_cast<std::size_t>(state.range(0)));
  core::ServerSnapshot& snapshot = server.snapshot;
  const desktop::views::nav::ActiveServer& active = server.active;
  const desktop::views::nav::NavHelpers& helpers = server.helpers;
  QObject owner;
  desktop::ui::MemberListRows list(desktop::ui::make_member_list_model(&owner));
  list.rebuild(active, helpers, false);
  std::vector<core::Member> built = snapshot.members;
  core::Member& mover = snapshot.members[snapshot.members.size() / 3];
  for (auto _ : state) {
    mover.status = mover.status == core::UserStatus::Online ? core::UserStatus::Offline
                                                            : core::UserStatus::Online;
    if (!list.update(built, active, helpers)) state.SkipWithError("rebuilt");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemberListRowsPresenceChange)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rows rebuilt though nothing changed: what the binding's comparison of its inputs saves
// on every refresh that touches no member or role.
void BM_MemberModelUnchanged(benchmark::State& state) {
  const BenchServer server(static_cast<std::size_t>(state.range(0)));
  const desktop::views::nav::ActiveServer& active = server.active;
  const desktop::views::nav::NavHelpers& helpers = server.helpers;
  QObject owner;
  auto* model = desktop::ui::make_member_list_model(&owner);
  model->update(desktop::ui::member_list_rows(active, helpers));
  for (auto _ : state) model->update(desktop::ui::member_list_rows(active, helpers));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemberModelUnchanged)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
