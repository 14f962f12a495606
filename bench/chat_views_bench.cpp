// The chat views' per-frame work: parsing message markdown (against md4c's own parse of the
// same text), hostile 64 KB bodies (parsed, and turned into the views a row draws), and
// building the rows of a long timeline.
#include <benchmark/benchmark.h>
#include <md4c.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/model/message.hpp"
#include "desktop/views/chat/body_view.hpp"
#include "desktop/views/chat/markdown.hpp"
#include "desktop/views/chat/timeline.hpp"

namespace {

using namespace korvel::desktop::views::chat;
using korvel::core::Message;

constexpr unsigned kFlags = MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;

// About 2 KB of the markdown people write in chat: paragraphs, emphasis, code, links,
// addresses, mentions, a list, a quote and a fenced block.
std::string chat_message_2kb() {
  const std::string piece =
      "Hey @alice and @bob_smith, the **build** is *green* again after "
      "[the fix](https://ci.example.test/builds/4711). See https://x.test/a_b?c=1&amp;d=2 for "
      "logs; `make -j8` works, ~~old flags~~ are gone.\n\n"
      "1. pull the branch\n2. run `./scripts/setup`\n3. ping @here when done\n\n"
      "> quoted reply with _emphasis_ and a link https://docs.example.test/page.\n\n"
      "```cpp\nint main() { return 0; }\n```\n\n";
  std::string text;
  while (text.size() < 2048) text += piece;
  return text;
}

int bare_block(MD_BLOCKTYPE, void*, void*) {
  return 0;
}
int bare_span(MD_SPANTYPE, void*, void*) {
  return 0;
}
int bare_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE size, void* userdata) {
  *static_cast<std::size_t*>(userdata) += size;
  return 0;
}

// md4c's parse with callbacks that do nothing: the floor under any fold of its events.
std::size_t md4c_bare_parse(const std::string& text) {
  MD_PARSER parser{};
  parser.flags = kFlags;
  parser.enter_block = &bare_block;
  parser.leave_block = &bare_block;
  parser.enter_span = &bare_span;
  parser.leave_span = &bare_span;
  parser.text = &bare_text;
  std::size_t bytes = 0;
  md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &bytes);
  return bytes;
}

void BM_Md4cBareParse2KB(benchmark::State& state) {
  const std::string text = chat_message_2kb();
  for (auto _ : state) benchmark::DoNotOptimize(md4c_bare_parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Md4cBareParse2KB);

void BM_MessageBlocks2KB(benchmark::State& state) {
  const std::string text = chat_message_2kb();
  for (auto _ : state) benchmark::DoNotOptimize(parse_message_blocks(text, "alice"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MessageBlocks2KB);

// Both parses of the same text, alternated in one loop so that they share the machine's
// state; "ratio" is the blocks' time over md4c's.
void BM_MessageBlocksVsMd4c2KB(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string text = chat_message_2kb();
  Clock::duration md4c_time{};
  Clock::duration blocks_time{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(md4c_bare_parse(text));
    const auto middle = Clock::now();
    auto blocks = parse_message_blocks(text, "alice");
    benchmark::DoNotOptimize(blocks);
    const auto end = Clock::now();
    md4c_time += middle - start;
    blocks_time += end - middle;
  }
  const double iterations = static_cast<double>(state.iterations());
  const double md4c_ns = std::chrono::duration<double, std::nano>(md4c_time).count();
  const double blocks_ns = std::chrono::duration<double, std::nano>(blocks_time).count();
  state.counters["md4c_ns"] = md4c_ns / iterations;
  state.counters["blocks_ns"] = blocks_ns / iterations;
  state.counters["ratio"] = md4c_ns > 0 ? blocks_ns / md4c_ns : 0;
}
BENCHMARK(BM_MessageBlocksVsMd4c2KB);

// 0: 10,000 nested quotes; 1: one 64 KB code block; 2: 5,000 links; 3: 20,000 open brackets;
// 4: 64 KB of bare addresses and mentions.
std::string hostile_body(std::int64_t kind) {
  std::string text;
  switch (kind) {
    case 0:
      text.assign(10000, '>');
      text += " deep";
      break;
    case 1:
      text = "```\n";
      while (text.size() < 65536) text += "for (int i = 0; i < n; ++i) sum += i; // @x\n";
      text += "```";
      break;
    case 2:
      for (int i = 0; i < 5000; ++i) text += "[a](http://x.test/" + std::to_string(i) + ") ";
      break;
    case 3:
      text.assign(20000, '[');
      break;
    default:
      while (text.size() < 65536) text += "https://x.test/a_b @john_doe ";
      break;
  }
  return text;
}

void BM_HostileBody(benchmark::State& state) {
  const std::string text = hostile_body(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(parse_message_blocks(text, "john_doe"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_HostileBody)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// What the row of a hostile body hands the window on every refresh: its block views, which
// stay within their element budget whatever the body holds.
void BM_HostileBodyViews(benchmark::State& state) {
  const std::string text = hostile_body(state.range(0));
  std::size_t elements = 0;
  for (auto _ : state) {
    const auto views = body_views(parse_message_blocks(text, "john_doe"), true, 0);
    elements = views.size();
    for (const auto& view : views) elements += view.runs.size();
    benchmark::DoNotOptimize(elements);
  }
  state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_HostileBodyViews)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A 2,000-message timeline: authors in runs, one reply in ten, two blocked authors.
std::vector<Message> timeline(std::size_t count) {
  std::vector<Message> messages(count);
  for (std::size_t i = 0; i < count; ++i) {
    Message& m = messages[i];
    m.id = "01HZX" + std::to_string(1000000 + i);
    m.channel_id = "channel-1";
    m.author_id = "user-" + std::to_string((i / 4) % 7);
    m.author_name = m.author_id;
    const std::size_t second = i * 40;
    m.timestamp = "2024-05-0" + std::to_string(1 + second / 86400) + "T" +
                  std::to_string(10 + (second / 3600) % 10) + ":" +
                  std::to_string(10 + (second / 60) % 50) + ":" + std::to_string(10 + second % 50) +
                  ".123Z";
    if (i % 10 == 9) m.reply_to_id = messages[i / 2].id;
  }
  return messages;
}

void BM_TimelineRows2000(benchmark::State& state) {
  const std::vector<Message> messages = timeline(2000);
  const std::vector<std::string> blocked = {"user-5", "user-6"};
  for (auto _ : state) benchmark::DoNotOptimize(build_timeline_rows(messages, blocked));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages.size()));
}
BENCHMARK(BM_TimelineRows2000)->Unit(benchmark::kMicrosecond);

}  // namespace
