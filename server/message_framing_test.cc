/*
 * Feeds MessageSplitter byte streams in pieces and checks the bodies and errors that come out.
 * Split works as a reading loop must: Append, then Next until it gives neither a message nor an
 * error, since one piece may complete several messages. The longer tests call Next themselves, to
 * look at Partial, TakeOversized and Pending between the calls. Their bodies cross the two lengths
 * where the splitter changes its way: over 65536 bytes it hands over its buffer, over 64 MiB it
 * reads past the body.
 */
#include "server/message_framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnel {
namespace {

// Everything the splitter makes of a stream: bodies as they are, errors in
// square brackets.
std::vector<std::string> Split(const std::vector<std::string_view>& pieces) {
  MessageSplitter splitter;
  std::vector<std::string> out;
  for (const std::string_view piece : pieces) {
    splitter.Append(piece);
    std::string error;
    for (;;) {
      std::optional<std::string> message = splitter.Next(error);
      // The optional is tested, not its text: "Content-Length: 0" gives an empty body, which is
      // still a message.
      if (message) {
        out.push_back(*message);
      } else if (!error.empty()) {
        // The loop goes on after an error, because the bytes behind a bad header may already hold
        // the next message.
        out.push_back("[" + error + "]");
      } else {
        break;
      }
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(MessageSplitter, CutsMessagesByTheirLength) {
  const struct {
    std::vector<std::string_view> pieces;
    Strings expected;
  } cases[] = {
      {{"Content-Length: 2\r\n\r\n{}"}, {"{}"}},
      {{"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]"}, {"{}", "[1]"}},
      // Byte by byte, and a header split anywhere.
      {{"Content-Len", "gth: 2\r", "\n\r", "\n{", "}"}, {"{}"}},
      // Other headers, any order and case, blanks around the value, bare LF.
      {{"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  3 \r\n\r\nabc"}, {"abc"}},
      {{"Content-Length: 1\n\nx"}, {"x"}},
      {{"Content-Length: 0\r\n\r\n"}, {""}},
      // The body may hold anything, header-like text included.
      {{"Content-Length: 21\r\n\r\nContent-Length: 9\r\n\r\n"}, {"Content-Length: 9\r\n\r\n"}},
      // Incomplete: nothing yet.
      {{"Content-Length: 5\r\n\r\nabc"}, {}},
      {{"Content-Length: 5\r\n"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Split(c.pieces)) << c.pieces.front();
}

TEST(MessageSplitter, ShowsALargeBodyOnItsWay) {
  MessageSplitter splitter;
  std::string error;
  // Longer than 65536 bytes, so that Partial can show it while it is incomplete.
  const std::string body(100000, 'b');
  splitter.Append("Content-Length: 2\r\n\r\n{}Content-Length: 5\r\n\r\nab");
  EXPECT_EQ("{}", splitter.Next(error).value_or("-"));
  EXPECT_FALSE(splitter.Next(error));
  EXPECT_FALSE(splitter.Partial());  // a small body is not shown
  splitter.Append("cdeContent-Length: 100000\r\n\r\n" + body.substr(0, 10));
  EXPECT_EQ("abcde", splitter.Next(error).value_or("-"));
  EXPECT_FALSE(splitter.Partial());  // Next has not read the header yet
  // This call reads the header: it drops the bytes before the body and sets waiting_ to 100000,
  // which Partial looks at.
  EXPECT_FALSE(splitter.Next(error));
  ASSERT_TRUE(splitter.Partial());
  EXPECT_EQ(body.substr(0, 10), splitter.Partial()->Arrived);
  EXPECT_EQ(body.size(), splitter.Partial()->Length);
  splitter.Append(body.substr(10, 50000));
  EXPECT_FALSE(splitter.Next(error));
  // Partial is asked again after the Append, since its view points into a buffer that may have
  // moved.
  EXPECT_EQ(50010u, splitter.Partial()->Arrived.size());
  // The last 49990 bytes come together with another message. Next gives its buffer away with the
  // body, so it has to put back what follows, or the z would be lost.
  splitter.Append(body.substr(50010) + "Content-Length: 1\r\n\r\nz");
  EXPECT_EQ(body, splitter.Next(error).value_or("-"));
  EXPECT_FALSE(splitter.Partial());
  EXPECT_EQ("z", splitter.Next(error).value_or("-"));
  EXPECT_FALSE(splitter.Next(error));
}

// After a refusal the search for "Content-Length:" starts right behind the blank line, so in the
// first case {"a":1} is passed over and {} comes out. The long row of nines is given up once it
// exceeds 2^50, before it can overflow.
TEST(MessageSplitter, RefusesABadHeaderAndResyncs) {
  const struct {
    std::string_view stream;
    Strings expected;
  } cases[] = {
      {"Content-Type: x\r\n\r\n{\"a\":1}Content-Length: 2\r\n\r\n{}",
       {"[message without Content-Length; skipped]", "{}"}},
      {"Content-Length: 2x\r\n\r\nabContent-Length: 1\r\n\r\nz", {"[malformed Content-Length; message skipped]", "z"}},
      {"Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\nz", {"[malformed Content-Length; message skipped]", "z"}},
      {"Content-Length:\r\n\r\nContent-Length: 1\r\n\r\nz", {"[malformed Content-Length; message skipped]", "z"}},
      {"Content-Length: 1\r\nContent-Length: 1\r\n\r\nzContent-Length: 1\r\n\r\ny",
       {"[malformed Content-Length; message skipped]", "y"}},
      {"Content-Length: 99999999999999999999999999\r\n\r\nContent-Length: 1\r\n\r\nz",
       {"[Content-Length over 67108864 bytes; message skipped]", "z"}},
      // Garbage before a header is a header without a length.
      {"garbage\r\n\r\nContent-Length: 1\r\n\r\nz", {"[message without Content-Length; skipped]", "z"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Split({c.stream})) << c.stream;
}

// A body over the limit is passed over whole, as its length says, however
// it arrives and whatever it holds, and read on the way for its id.
TEST(MessageSplitter, PassesOverABodyOverTheLimit) {
  const std::size_t length = kMaxMessageBody + 1;
  const std::string head = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"text":")";
  const std::string tail = R"("}},"id":7})";
  // Header-like text inside the body is the body's.
  std::string filler = "Content-Length: 1\r\n\r\nz";
  // Head, filler and tail must make exactly 67108865 bytes, one over the limit, or the next header
  // would not start where the length says.
  filler += std::string(length - head.size() - tail.size() - filler.size(), 'x');
  // At 1 MiB the body is spread over many pieces; the second size exceeds the whole stream, which
  // is the body and 50 bytes more, so all of it comes at once.
  for (const std::size_t piece : {std::size_t{1} << 20, length + 100}) {
    SCOPED_TRACE(piece);
    const std::string stream =
        "Content-Length: " + std::to_string(length) + "\r\n\r\n" + head + filler + tail + "Content-Length: 1\r\n\r\nq";
    MessageSplitter splitter;
    std::vector<std::string> out;
    std::string error;
    std::size_t most_held = 0;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      splitter.Append(std::string_view(stream).substr(at, piece));
      // Measured before Next consumes the piece, when the buffer is fullest.
      most_held = std::max(most_held, splitter.Pending());
      for (;;) {
        std::optional<std::string> message = splitter.Next(error);
        if (message) {
          out.push_back(*message);
        } else if (!error.empty()) {
          out.push_back("[" + error + "]");
          const std::optional<OversizedMessage> oversized = splitter.TakeOversized();
          ASSERT_TRUE(oversized);
          EXPECT_EQ(length, oversized->Length);
          EXPECT_EQ("7", oversized->Id);
          // Values are kept as raw JSON, so the method still has its quotes. The id stands behind
          // the long text: finding it shows that the reader kept its place.
          EXPECT_EQ(R"("textDocument/didOpen")", oversized->Method);
          EXPECT_FALSE(splitter.TakeOversized());
        } else {
          break;
        }
      }
    }
    EXPECT_EQ((Strings{"[Content-Length over 67108864 bytes; message skipped]", "q"}), out);
    if (piece < length) {
      EXPECT_LE(most_held, 2 * piece);  // passed over, not kept
    }
  }
}

// 67108864 is kMaxMessageBody itself; only a greater length is refused.
TEST(MessageSplitter, TakesTheLargestAllowedLength) {
  MessageSplitter splitter;
  splitter.Append("Content-Length: 67108864\r\n\r\n");
  std::string error;
  EXPECT_FALSE(splitter.Next(error));
  EXPECT_EQ("", error);
  splitter.Append(std::string(kMaxMessageBody, 'x'));
  const std::optional<std::string> message = splitter.Next(error);
  ASSERT_TRUE(message);
  EXPECT_EQ(kMaxMessageBody, message->size());
  EXPECT_EQ(0u, splitter.Pending());
}

TEST(MessageSplitter, HoldsLittleOfAnEndlessHeaderOrSkippedBody) {
  MessageSplitter splitter;
  std::string error;
  splitter.Append(std::string(100000, 'h'));
  EXPECT_FALSE(splitter.Next(error));
  EXPECT_EQ("header without its end in 8192 bytes; skipped", error);
  for (int i = 0; i < 50; ++i) {
    splitter.Append(std::string(100000, 'h'));
    EXPECT_FALSE(splitter.Next(error));
  }
  // While searching, Next keeps the last 14 bytes: the name with its colon has 15, so at most 14
  // of them can be waiting for the rest.
  EXPECT_LT(splitter.Pending(), 16u);
  // A name split between two pieces is still found.
  splitter.Append("Content-Le");
  EXPECT_FALSE(splitter.Next(error));
  splitter.Append("ngth: 1\r\n\r\nq");
  EXPECT_EQ("q", splitter.Next(error).value_or("<none>"));
}

}  // namespace
}  // namespace varnel
