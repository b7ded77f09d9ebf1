// Whole-record files in the binary object serialisation format: exact bytes of
// a tiny record, round trips, what the original runtime writes, trailing bytes,
// truncated and corrupt files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/records/RecordCodec.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingEvent.h"

using namespace LumaFox;
using namespace LumaFox::Records;
using Bytes = std::vector<uint8_t>;

namespace {

// Little helpers to spell expected bytes.
struct ByteBuilder {
  Bytes b;
  ByteBuilder& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  ByteBuilder& i32(int32_t v) {
    // Lowest byte first: 17 becomes 11 00 00 00 and -1 becomes FF FF FF FF. The cast to unsigned
    // keeps the sign out of the shift.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  ByteBuilder& str(std::string_view s) {  // short strings: one length byte
    // Holds up to 127 bytes. The format keeps seven length bits per byte and uses the top bit for
    // "more follows", so a longer string would need a second length byte. The library name below
    // has 70.
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// Counts places where needle starts, overlapping ones included, as the search resumes one byte
// after each hit. The range constructor keeps zero bytes, which these files are full of.
size_t Count(const Bytes& bytes, std::string_view needle) {
  std::string hay(bytes.begin(), bytes.end());
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

// Both optional members are present here, so tests that cut, extend or mistype this record also
// pass through a nested record and a string list.
GameConfig FullConfig() {
  GameConfig c;
  c.cfgId = "cfg-42";
  c.pushNotificationMinLevel = 7;
  c.debugCode = "1234";
  c.reviewLevel = 9;
  c.showCrossPromote = true;
  c.levelsData = std::vector<std::string>{"PullThePin_1", "Maze_3", "Laser_12"};
  SDK::AdsFrequencyDef ads;
  ads.Interstitial = 45;
  ads.NumOfRetry = 0;
  c.adsFrequencyDef = ads;
  c.gameParams = {50, 100, 3, 10};
  c.discordLink = "https://chat.example/invite";
  c.audioAdsTimer = 12.5f;
  c.attMinLevel = 2;
  c.checkiOS145 = true;
  c.showEasterEgg = true;
  return c;
}

// Builds a repeatable event whose empty fields depend on i: odd i empties value, multiples of 3
// empty level. Event(2) has both, Event(1) lacks value, Event(3) lacks both. The eId repeats after
// ten events because only its last digit varies.
SDK::TrackingEvent Event(int i) {
  SDK::TrackingEvent e;
  e.eId = "00000000-0000-4000-8000-00000000000" + std::to_string(i % 10);
  e.eventName = "level_attempts_" + std::to_string(i);
  e.value = i % 2 ? "" : "2.5";
  e.timeInMs = 1767225600000LL + i;
  e.id = "session";
  e.cfgId = "localConfig";
  e.appVersion = "1.0.0-12";
  e.level = i % 3 ? "PullThePin_" + std::to_string(i) : "";
  return e;
}

}  // namespace

TEST(RecordCodec, ATinyRecordHasTheExactPublishedLayout) {
  const GameParam p{1, 2, 3, -1};
  ByteBuilder want;
  // Serialisation header: root object 1, no header objects, version 1.0.
  want.u8(0x00).i32(1).i32(-1).i32(1).i32(0);
  // The game's library, id 2.
  want.u8(0x0C).i32(2).str("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  // The record with its member names, four primitive members of type Int32, library 2.
  want.u8(0x05).i32(1).str("LumaFox.GameParam").i32(4);
  want.str("levelCash").str("shopVideoCash").str("multiplier").str("giftProgressLevelInc");
  // Four zeros mark the members as primitive, four eights give their Int32 type, and the closing 2
  // is the library id.
  want.u8(0).u8(0).u8(0).u8(0).u8(8).u8(8).u8(8).u8(8).i32(2);
  // Primitive values follow in member order with no marker of their own.
  want.i32(1).i32(2).i32(3).i32(-1);
  want.u8(0x0B);  // message end
  // Fixed bytes catch a mistake made alike in writing and reading, which a round trip would let
  // through.
  EXPECT_EQ(EncodeRecordFile(p), want.b);
  EXPECT_EQ(DecodeRecordFile<GameParam>(want.b), p);
}

TEST(RecordCodec, RecordsRoundTrip) {
  GameConfig defaults;
  GameConfig emptyList;
  // A list that is present but has no elements, unlike the one in defaults, which is absent.
  emptyList.levelsData = std::vector<std::string>{};
  emptyList.adsFrequencyDef = SDK::AdsFrequencyDef{};
  GameConfig text = FullConfig();
  // Mixes two-, three- and four-byte UTF-8 sequences, so a length counted in characters instead of
  // bytes would break the read.
  text.cfgId = "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\xA6\x8A";
  // Lengths carry seven bits per byte: 200 is written as C8 01, and 20000 lies above 16383, the
  // largest value two bytes can hold.
  text.debugCode = std::string(200, 'x');    // a two-byte length
  text.discordLink = std::string(20000, 'y');  // a three-byte length
  // An empty element must stay in the list as an element.
  text.levelsData->push_back("");
  text.levelsData->push_back("\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB");

  for (const GameConfig& c : {defaults, emptyList, FullConfig(), text}) {
    auto back = DecodeRecordFile<GameConfig>(EncodeRecordFile(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
  }
  // None and empty stay apart.
  EXPECT_FALSE(DecodeRecordFile<GameConfig>(EncodeRecordFile(defaults))->levelsData.has_value());
  EXPECT_FALSE(DecodeRecordFile<GameConfig>(EncodeRecordFile(defaults))->adsFrequencyDef.has_value());
  EXPECT_TRUE(DecodeRecordFile<GameConfig>(EncodeRecordFile(emptyList))->levelsData->empty());

  // Covers an empty list, a single event with nothing to point back at, and 300 events, more than
  // one byte can count.
  for (size_t n : {0u, 1u, 5u, 300u}) {
    SDK::TrackingEvents events;
    for (size_t i = 0; i < n; ++i) events.push_back(Event(static_cast<int>(i)));
    auto bytes = EncodeRecordFile(events);
    auto back = DecodeRecordFile<SDK::TrackingEvents>(bytes);
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, events) << n;
    // The member description is written once; later events point back at it.
    if (n > 0) {
      // The generated values never contain "eventName", so a hit can come only from the member
      // description.
      EXPECT_EQ(Count(bytes, "eventName"), 1u) << n;
    }
  }
}

TEST(RecordCodec, ReadsWhatTheOriginalRuntimeWrites) {
  // A spool as the original runtime lays it out: the library before the list
  // that names it, a list whose capacity exceeds its size (padded with a run of
  // nulls), null strings, one string object shared by reference, the second
  // event pointing back at the first one's description.
  const std::string listType =
      "System.Collections.Generic.List`1[[LumaFox.SDK.TrackingEvent, Assembly-CSharp, Version=0.0.0.0, "
      "Culture=neutral, PublicKeyToken=null]]";
  // The order is fixed by what follows: the kinds, the type byte and the values of both events are
  // written in this sequence, with timeInMs at index 3.
  const char* members[] = {"eId", "eventName", "value", "timeInMs", "id", "cfgId", "appVersion", "level"};
  // Written by hand with the low-level writer, so the decoder is tested on a layout that
  // EncodeRecordFile had no part in. Object ids: 1 is the list, 3 its array, 4 and 5 the events, 6
  // and up the strings; 2 is the library.
  nrbf::Writer w;
  w.Header(1);
  w.Record(nrbf::RecordType::BinaryLibrary);
  w.I32(2);
  w.String(kGameAssembly);
  w.Record(nrbf::RecordType::SystemClassWithMembersAndTypes);
  w.I32(1);
  w.String(listType);
  w.I32(3);
  w.String("_items");
  w.String("_size");
  w.String("_version");
  for (uint8_t kind : {4, 0, 0}) w.U8(kind);  // Class, Primitive, Primitive
  // A member of kind Class needs its class name and library id here, while each primitive needs
  // one type byte.
  w.String("LumaFox.SDK.TrackingEvent[]");
  w.I32(2);
  for (uint8_t type : {8, 8}) w.U8(type);  // Int32, Int32
  // Points forward to the array, which is written only after this record, so references can't be
  // resolved while reading straight through.
  w.Reference(3);
  w.I32(2);   // size
  w.I32(17);  // version
  // The items: capacity 4.
  w.Record(nrbf::RecordType::BinaryArray);
  w.I32(3);
  // Shape 0 is a plain one-dimensional array; the rank 1, the length 4 and the element type
  // follow.
  w.U8(0);
  w.I32(1);
  w.I32(4);
  w.U8(4);
  w.String("LumaFox.SDK.TrackingEvent");
  w.I32(2);
  // Two references and one run of two nulls fill the four slots. The size 2 above tells the reader
  // to drop the padding.
  w.Reference(4);
  w.Reference(5);
  w.Record(nrbf::RecordType::ObjectNullMultiple256);
  w.U8(2);
  // First event, with the full description.
  w.Record(nrbf::RecordType::ClassWithMembersAndTypes);
  w.I32(4);
  w.String("LumaFox.SDK.TrackingEvent");
  w.I32(8);
  for (const char* m : members) w.String(m);
  // Kind 1 is a string and needs no further type data, so the single type byte after this loop
  // belongs to timeInMs.
  for (int i = 0; i < 8; ++i) w.U8(i == 3 ? 0 : 1);
  w.U8(9);  // timeInMs: Int64
  w.I32(2);
  w.ObjectString(6, "e-1");
  w.ObjectString(7, "open");
  w.Null();  // value
  w.I64(1000);
  w.ObjectString(8, "s-1");
  w.ObjectString(9, "localConfig");
  w.ObjectString(10, "1.0-1");
  w.Null();  // level
  // Second event: same description, shared strings by reference.
  w.Record(nrbf::RecordType::ClassWithId);
  // The event's own id comes first, then the id of the object whose description it borrows.
  // Swapping them would point the record at itself.
  w.I32(5);
  w.I32(4);
  w.ObjectString(11, "e-2");
  w.ObjectString(12, "level_attempts_1");
  w.ObjectString(13, "\xC3\xA9t\xC3\xA9");
  w.I64(2000);
  // Ids 8, 9 and 10 are the strings stored inside the first event.
  w.Reference(8);
  w.Reference(9);
  w.Reference(10);
  w.ObjectString(14, "PullThePin_1");
  w.MessageEnd();

  auto events = DecodeRecordFile<SDK::TrackingEvents>(w.bytes);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  const auto& a = (*events)[0];
  const auto& b = (*events)[1];
  EXPECT_EQ(a.eId, "e-1");
  EXPECT_EQ(a.eventName, "open");
  // A null string reads as an empty one.
  EXPECT_EQ(a.value, "");
  EXPECT_EQ(a.timeInMs, 1000);
  EXPECT_EQ(a.level, "");
  EXPECT_EQ(b.eventName, "level_attempts_1");
  EXPECT_EQ(b.value, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(b.id, "s-1");
  EXPECT_EQ(b.cfgId, "localConfig");
  EXPECT_EQ(b.appVersion, "1.0-1");
  EXPECT_EQ(b.level, "PullThePin_1");
}

TEST(RecordCodec, BytesAfterTheMessageEndAreIgnored) {
  const GameConfig c = FullConfig();
  Bytes bytes = EncodeRecordFile(c);
  // The stale part is a complete file with its own header, so a decoder that read on would meet
  // well-formed records of another type.
  const Bytes stale = EncodeRecordFile(SDK::TrackingEvents(20, Event(3)));
  bytes.insert(bytes.end(), stale.begin(), stale.end());
  bytes.insert(bytes.end(), {0xFF, 0x00, 0x13});
  EXPECT_EQ(DecodeRecordFile<GameConfig>(bytes), c);
}

TEST(RecordCodec, ATruncatedFileFailsCleanlyAtEveryLength) {
  const Bytes config = EncodeRecordFile(FullConfig());
  const Bytes events = EncodeRecordFile(SDK::TrackingEvents{Event(1), Event(2)});
  // Starts at the empty file and stops one byte short of the whole, so even a file lacking just
  // its end marker must throw.
  for (size_t cut = 0; cut < config.size(); ++cut)
    EXPECT_THROW(DecodeRecordFile<GameConfig>(std::span(config.data(), cut)), RecordFileError) << cut;
  for (size_t cut = 0; cut < events.size(); ++cut)
    EXPECT_THROW(DecodeRecordFile<SDK::TrackingEvents>(std::span(events.data(), cut)), RecordFileError) << cut;
}

TEST(RecordCodec, ANullGraphReadsAsNone) {
  nrbf::Writer w;
  // Root id 0 stands for a null graph and gives nullopt. A non-zero root that is never defined is
  // an error instead, as the missingRoot case below shows.
  w.Header(0);
  w.MessageEnd();
  EXPECT_EQ(DecodeRecordFile<GameConfig>(w.bytes), std::nullopt);
}

TEST(RecordCodec, ARecordOfAnotherTypeFails) {
  const Bytes config = EncodeRecordFile(FullConfig());
  const Bytes events = EncodeRecordFile(SDK::TrackingEvents{Event(1)});
  EXPECT_THROW(DecodeRecordFile<SDK::TrackingEvents>(config), RecordFileError);
  EXPECT_THROW(DecodeRecordFile<GameConfig>(events), RecordFileError);
  EXPECT_THROW(DecodeRecordFile<GameParam>(config), RecordFileError);
}

TEST(RecordCodec, CorruptFilesFailCleanly) {
  const Bytes good = EncodeRecordFile(GameParam{1, 2, 3, 4});
  // Overwrites bytes in a copy of the good file without changing its length. Nothing checks the
  // offset, so it must leave room for the replacement.
  auto with = [&](size_t at, std::initializer_list<uint8_t> replacement) {
    Bytes b = good;
    size_t i = at;
    for (uint8_t v : replacement) b[i++] = v;
    return b;
  };
  ByteBuilder danglingRef;
  // After the 17 header bytes comes a reference to object 1, which no record defines.
  danglingRef.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(0x09).i32(1).u8(0x0B);
  ByteBuilder nullRunInMembers;
  nullRunInMembers.u8(0).i32(1).i32(-1).i32(1).i32(0);
  // Declares one string member, then supplies a run of three nulls as its value. The class isn't
  // GameParam either, yet the expected message is about the run, so the records must be read
  // before the type is compared.
  nullRunInMembers.u8(0x05).i32(1).str("LumaFox.GameConfig").i32(1).str("cfgId").u8(1).i32(2);
  nullRunInMembers.u8(0x0D).u8(3).u8(0x0B);
  ByteBuilder missingRoot;
  missingRoot.u8(0).i32(7).i32(-1).i32(1).i32(0).u8(0x0B);
  ByteBuilder hugeString;
  // Five length bytes give 28 set bits plus three more, which is 2147483647. The reader has to
  // compare that with the bytes left.
  hugeString.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(0x06).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x07);

  // Offsets into the tiny record: 17 header bytes, the library record up to
  // byte 92, the class record from 93; its member types start at byte 176.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  };
  // Byte 9 is the low byte of the major version, after the record kind and two four-byte ids. Byte
  // 17 is the kind of the first record behind the header, and 0x13 is the 19 in the message.
  const Case cases[] = {
      {"not a header", with(0, {0x05}), "does not begin with a serialisation header"},
      {"version 2.0", with(9, {2}), "unsupported format version 2.0"},
      {"unknown record kind", with(17, {0x13}), "unknown record kind 19"},
      {"member type out of range", with(176, {0x09}), "unknown member type 9"},
      {"a reference as the only record", danglingRef.b, "record kind 9 cannot be read here"},
      {"a run of nulls among members", nullRunInMembers.b, "a run of nulls outside an array"},
      {"a root that is missing", missingRoot.b, "refers to object 7"},
      {"a string longer than the file", hugeString.b, "ends early"},
  };
  for (const auto& c : cases) {
    // Caught by hand because the message matters: each file must fail for its own reason and not
    // through some earlier check.
    try {
      DecodeRecordFile<GameParam>(c.bytes);
      // Records the failure and lets the remaining cases run.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RecordFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}
