// The navigation views at the size of a large server: grouping and ordering 10,000 members
// and building the sidebar of 500 channels in 50 categories.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/snapshot.hpp"
#include "desktop/views/nav/channel_sidebar.hpp"
#include "desktop/views/nav/member_list.hpp"

namespace {

using namespace korvel;
using namespace korvel::desktop::views::nav;

// A fixed pseudo-random sequence, so every run measures the same server.
struct Lcg {
  // Each Lcg starts from this same state, so two servers built with the same sizes are identical.
  // The arithmetic is unsigned and wraps modulo 2^64.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 31 bits of the state. The low bits of such a generator repeat after short
    // periods (the lowest simply alternates), which would show in the `% 4` and `% 3` draws below.
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// Two to four syllables, and for about one name in four a number from 0 to 999. The number of
// draws varies from name to name, so an extra draw here shifts every later value of the server.
std::string random_name(Lcg& rng) {
  static constexpr std::string_view kSyllables[] = {"ka", "Lo", "mi",  "Ra", "zu", "Te",
                                                    "no", "Vi", "sha", "Qe", "do", "Ny"};
  std::string name;
  const std::uint32_t parts = 2 + rng.next() % 3;
  for (std::uint32_t i = 0; i < parts; ++i) name += kSyllables[rng.next() % std::size(kSyllables)];
  if (rng.next() % 4 == 0) name += " " + std::to_string(rng.next() % 1000);
  return name;
}

// One generator runs through members, categories and channels in that order, so another member
// count also changes the channel names. Needs at least 140 members, because the DMs index up to
// members[139], and at least one category when there are channels, because of `i % categories`.
core::ServerSnapshot large_server(std::size_t members, std::size_t categories,
                                  std::size_t channels) {
  Lcg rng;
  core::ServerSnapshot s;
  s.server_id = "bench";
  s.server_name = "Bench";
  s.your_user_id = "user-7";
  s.effective_permissions.administrator = true;
  for (int r = 0; r < 20; ++r) {
    core::Role role;
    role.id = "role-" + std::to_string(r);
    role.name = role.id;
    // Every third role has no colour; the others get six digits, from "#100037" for r = 1 to
    // "#100703" for r = 19.
    role.color = r % 3 == 0 ? "" : "#" + std::to_string(100000 + r * 37);
    // Twenty roles share seven positions, so there are ties: roles 0, 7 and 14 are all at 0.
    role.position = r % 7;
    s.roles.push_back(std::move(role));
  }
  for (std::size_t i = 0; i < members; ++i) {
    core::Member m;
    m.user_id = "user-" + std::to_string(i);
    m.username = "u" + std::to_string(i);
    m.display_name = random_name(rng);
    m.status = static_cast<core::UserStatus>(rng.next() % 4);
    if (rng.next() % 5 == 0) m.status_text = "busy";
    // The count of 0 to 2 is drawn once, in the initializer. The roles are drawn independently, so
    // a member can hold the same one twice.
    for (std::uint32_t k = rng.next() % 3; k > 0; --k) {
      m.role_ids.push_back("role-" + std::to_string(rng.next() % 20));
    }
    m.is_bot = i % 97 == 0;
    s.members.push_back(std::move(m));
  }
  for (std::size_t c = 0; c < categories; ++c) {
    // Braced initializers are evaluated left to right, so the name's draws come before the
    // position's; a call with parentheses would not fix that order.
    s.categories.push_back(
        {"cat-" + std::to_string(c), random_name(rng), static_cast<std::int32_t>(rng.next() % 20)});
  }
  for (std::size_t i = 0; i < channels; ++i) {
    core::Channel ch;
    ch.id = "ch-" + std::to_string(i);
    ch.name = random_name(rng);
    // Dealt out in turn: 500 channels in 50 categories give ten each, and cat-4 gets ch-4, ch-54
    // and so on up to ch-454.
    ch.category_id = "cat-" + std::to_string(i % categories);
    ch.unread_count = rng.next() % 4 == 0 ? rng.next() % 200 : 0;
    ch.notification_level = rng.next() % 10 == 0 ? "muted" : "all";
    s.channels.push_back(std::move(ch));
  }
  for (std::size_t d = 0; d < 40; ++d) {
    core::DmChannel dm;
    dm.channel_id = "dm-" + std::to_string(d);
    // The first participant is the server's own user, user-7; the second is one of members 100 to
    // 139.
    dm.participants = {s.members[7], s.members[d + 100]};
    dm.unread_count = d % 3;
    dm.notification_level = "all";
    s.dms.push_back(std::move(dm));
  }
  core::CallState call;
  call.channel_id = "ch-3";
  call.participants = {{"user-1", "One"}, {"user-2", "Two"}};
  s.calls.push_back(call);
  return s;
}

// The server is built once, before the timed loop. One category and one channel are enough, since
// only the members are read.
void BM_GroupAndSortMembers(benchmark::State& state) {
  const core::ServerSnapshot snapshot =
      large_server(static_cast<std::size_t>(state.range(0)), 1, 1);
  for (auto _ : state) {
    auto groups = group_members(snapshot.members);
    benchmark::DoNotOptimize(groups);
  }
  // Counts members, not calls, so the reported rate is members per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupAndSortMembers)->Arg(10000)->Unit(benchmark::kMillisecond);

// Grouping and sorting plus every row's texts, name colour and ids: the eager view model.
void BM_MemberListView(benchmark::State& state) {
  const core::ServerSnapshot snapshot =
      large_server(static_cast<std::size_t>(state.range(0)), 1, 1);
  ActiveServer active;
  active.server_id = "bench";
  // Only a pointer is kept: the snapshot has to outlive `active`.
  active.snapshot = &snapshot;
  const NavHelpers helpers;
  for (auto _ : state) {
    auto view = member_list(&active, helpers);
    benchmark::DoNotOptimize(view);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemberListView)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChannelSidebar(benchmark::State& state) {
  // 200 members cover the 140 that the DMs need; the benchmark's argument sets only the channel
  // count.
  const core::ServerSnapshot snapshot =
      large_server(200, 50, static_cast<std::size_t>(state.range(0)));
  MentionCounts mentions;
  // Every ninth channel has mentions: ch-0, ch-9 and so on to ch-495, 56 of the 500.
  for (std::size_t i = 0; i < snapshot.channels.size(); i += 9)
    mentions[snapshot.channels[i].id] = 2;
  // The keys are the server id, a colon and the category id. Two collapsed categories hold 20 of
  // the 500 channels.
  CollapsedSections collapsed{"bench:cat-4", "bench:cat-9"};
  ActiveServer active;
  active.server_id = "bench";
  active.snapshot = &snapshot;
  active.selected_channel_id = "ch-3";
  active.mention_counts = &mentions;
  NavUiState ui;
  ui.collapsed_categories = &collapsed;
  ui.channel_menu_for = "ch-12";
  NavHelpers helpers;
  // A linear search, so each lookup made while the sidebar is built adds up to 500 id comparisons
  // to the measured time. The snapshot is captured by reference and must outlive the helpers.
  helpers.channel_title = [&snapshot](std::string_view id) -> std::optional<ChannelTitle> {
    for (const core::Channel& c : snapshot.channels) {
      if (c.id == id) return ChannelTitle{c.name, false};
    }
    return std::nullopt;
  };
  // Skips the own user, who comes first in these DMs, and returns the other's name. The return
  // type is deduced, so both returns must have the same type.
  helpers.dm_title = [](const std::vector<core::Member>& participants, std::string_view own) {
    for (const core::Member& m : participants) {
      if (m.user_id != own) return m.display_name;
    }
    return std::string();
  };
  for (auto _ : state) {
    auto view = channel_sidebar(&active, ui, helpers);
    benchmark::DoNotOptimize(view);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChannelSidebar)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
