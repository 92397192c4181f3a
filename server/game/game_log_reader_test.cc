#include "server/game/game_log_reader.h"

#include <gtest/gtest.h>

#include "game_log_record.h"

#include "test_text.h"

namespace varnel {
namespace {

// Each record as "error|script:line:pos".
std::vector<std::string> Shown(const GameLogNews& news) {
  std::vector<std::string> shown;
  for (const GameErrorRecord& record : news.Records) {
    shown.push_back(record.Error + "|" + record.Location.Script + ":" + std::to_string(record.Location.Place.Line) +
                    ":" + std::to_string(record.Location.Place.Pos));
  }
  return shown;
}

TEST(GameLogReader, ReadsTheRecordsOfALog) {
  const std::string other = ">> Era: Loading scripts\r\n   quest.erm\r\n\r\n";
  struct Case {
    std::string Log;
    std::vector<std::string> Records;
    int Malformed;
  };
  const Case cases[] = {
      {GameLogRecord(W("Неизвестная команда"), "quest.erm:120:7"), {W("Неизвестная команда") + "|quest.erm:120:7"}, 0},
      {other + GameLogRecord("A", "lib\\quest.erm:1:2") + other + GameLogRecord("B", W("Карта\\q.erm:3:4")),
       {"A|lib\\quest.erm:1:2", "B|" + W("Карта\\q.erm:3:4")},
       0},
      // LF alone, and a record ended by the next one instead of an empty line.
      {">> ErmEngine: ReportErmError\n   Error: A\n   Location: q.erm:1:1\n" + GameLogRecord("B", "q.erm:2:2"),
       {"A|q.erm:1:1", "B|q.erm:2:2"},
       0},
      // An error text of two lines.
      {">> ErmEngine: ReportErmError\r\n   Error: A\r\n   second\r\n   Location: q.erm:1:1\r\n\r\n",
       {"A\nsecond|q.erm:1:1"},
       0},
      // Malformed: no place, a place not understood, no error, a line not
      // indented; the records around them stand.
      {GameLogRecord("A", "q.erm:1:1") + ">> ErmEngine: ReportErmError\r\n   Error: X\r\n\r\n" +
           GameLogRecord("X", "q.erm") + ">> ErmEngine: ReportErmError\r\n   Location: q.erm:1:1\r\n\r\n" +
           ">> ErmEngine: ReportErmError\r\nError: X\r\n   Location: q.erm:1:1\r\n\r\n" +
           GameLogRecord("B", "q.erm:2:2"),
       {"A|q.erm:1:1", "B|q.erm:2:2"},
       4},
      // Lines outside records, and the game's other records, are no errors.
      {"Era log\r\n" + other + "   Error: X\r\n   Location: q.erm:1:1\r\n\r\n", {}, 0},
      // A record still being written is not yet one.
      {">> ErmEngine: ReportErmError\r\n   Error: A\r\n   Location: q.erm:1:1\r\n   Context:\r\n", {}, 0},
  };
  for (const Case& test : cases) {
    GameLogReader reader;
    const GameLogNews news = reader.Take(test.Log);
    EXPECT_EQ(test.Records, Shown(news)) << test.Log;
    EXPECT_EQ(test.Malformed, news.Malformed) << test.Log;
  }
}

// The game writes a record in pieces as it likes; cut anywhere, the record
// comes once, whole, with the read that completes it.
TEST(GameLogReader, PutsARecordTogetherAcrossReads) {
  const std::string log = GameLogRecord(W("Ошибка"), "quest.erm:12:3") + GameLogRecord("B", "q.erm:1:1");
  for (std::size_t cut = 0; cut <= log.size(); ++cut) {
    GameLogReader reader;
    ASSERT_EQ(0u, reader.ReadFrom(0, ""));
    std::vector<std::string> records = Shown(reader.Take(log.substr(0, cut)));
    ASSERT_EQ(cut, reader.ReadFrom(log.size(), log.substr(0, GameLogReader::kHeadBytes)));
    for (std::string& record : Shown(reader.Take(log.substr(cut)))) records.push_back(std::move(record));
    EXPECT_EQ((std::vector<std::string>{W("Ошибка") + "|quest.erm:12:3", "B|q.erm:1:1"}), records) << cut;
  }
}

TEST(GameLogReader, FollowsAFileTheGameWritesAnew) {
  const std::string first = "Era log 1\r\n" + GameLogRecord("A", "q.erm:1:1");
  GameLogReader reader;
  reader.SkipTo(first.size(), first);
  // Grown: only the new bytes.
  const std::string grown = first + GameLogRecord("B", "q.erm:2:2");
  ASSERT_EQ(first.size(), reader.ReadFrom(grown.size(), grown));
  EXPECT_EQ(std::vector<std::string>{"B|q.erm:2:2"}, Shown(reader.Take(grown.substr(first.size()))));
  // Smaller than what was read: from the start, all of it new.
  const std::string smaller = "Era log 2\r\n" + GameLogRecord("C", "q.erm:3:3");
  ASSERT_EQ(0u, reader.ReadFrom(smaller.size(), smaller));
  EXPECT_EQ(std::vector<std::string>{"C|q.erm:3:3"}, Shown(reader.Take(smaller)));
  // As long again or longer, but with another start.
  const std::string longer = "Era log 3\r\n" + GameLogRecord("D", "q.erm:4:4") + GameLogRecord("E", "q.erm:5:5");
  ASSERT_EQ(0u, reader.ReadFrom(longer.size(), longer.substr(0, GameLogReader::kHeadBytes)));
  EXPECT_EQ((std::vector<std::string>{"D|q.erm:4:4", "E|q.erm:5:5"}), Shown(reader.Take(longer)));
  // A start longer than the head tells nothing more: only the head is compared.
  const std::string tail(GameLogReader::kHeadBytes, 'x');
  GameLogReader long_head;
  long_head.SkipTo(tail.size() + 1, tail + "y");
  EXPECT_EQ(tail.size() + 1, long_head.ReadFrom(tail.size() + 10, tail));
}

// A file that is there when the watch begins is old news, even a record the
// game is writing at that moment.
TEST(GameLogReader, SkipsWhatTheFileHeldBefore) {
  const std::string log = GameLogRecord("A", "q.erm:1:1");
  const std::size_t cut = log.find("Location");
  GameLogReader reader;
  reader.SkipTo(cut, log.substr(0, cut));
  EXPECT_EQ(cut, reader.ReadFrom(log.size(), log));
  const GameLogNews news = reader.Take(log.substr(cut) + GameLogRecord("B", "q.erm:2:2"));
  EXPECT_EQ(std::vector<std::string>{"B|q.erm:2:2"}, Shown(news));
  EXPECT_EQ(0, news.Malformed);
}

// A line no game writes is dropped up to its end and breaks its record,
// without being kept whole.
TEST(GameLogReader, DropsAnOverlongLine) {
  GameLogReader reader;
  const std::string huge(GameLogReader::kLongestLine + 1, 'x');
  GameLogNews news = reader.Take(">> ErmEngine: ReportErmError\r\n   Error: " + huge.substr(0, 100));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(reader.Take(huge).Records.empty());
  news = reader.Take("\r\n   Location: q.erm:1:1\r\n\r\n" + GameLogRecord("B", "q.erm:2:2"));
  EXPECT_EQ(std::vector<std::string>{"B|q.erm:2:2"}, Shown(news));
  EXPECT_EQ(1, news.Malformed);
}

}  // namespace
}  // namespace varnel
