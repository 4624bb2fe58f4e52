/*
 * Exercises the core helpers one at a time: rich text and logging, AES, JSON wrapping, the app
 * configuration, Bezier curves, screen shape, the lazily made singleton, URI checks and layer
 * lookups. Failures here are mostly reported through the log plus an empty result, so many tests
 * open a LogCapture before the call and compare the lines it collected. The configuration tests
 * build on the encryption ones: they encrypt JSON text with the same key and IV and feed the bytes
 * to the loader. Screen size and layer names are process-wide state, set inside the tests that use
 * them.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "game/core/AppConfig.h"
#include "game/core/DeviceUtility.h"
#include "game/core/EncryptUtility.h"
#include "game/core/ExtensionTools.h"
#include "game/core/JsonObjectUtility.h"
#include "game/core/LLog.h"
#include "game/core/Singleton.h"
#include "game/core/TagLayerPrefs.h"
#include "engine/core/Registry.h"
#include "tests/game/core/LogCapture.h"

namespace {

// Both are 16 bytes long, so they pass the length checks and a test fails only for the reason it
// sets up.
const std::string kKey = "kfeq7tuzr9mvbhxo", kIv = "pzn5yrkacumt8lvw";

TEST(RichString, MarkupNestsBoldThenItalicThenColour) {
  EXPECT_EQ(RichString::Color("x"), "<color=>x</color>");
  // An explicit hex string wins over the colour type passed beside it.
  EXPECT_EQ(RichString::Color("x", ColorType::Red, "#123456"), "<color=#123456>x</color>");
  EXPECT_EQ(RichString::Size("x", 40), "<size=40>x</size>");
  LogCapture log;
  LLog::Log("完毕", ColorType::Lime, true, true);
  LLog::Log("plain", ColorType::Balck, false, true);
  // The third argument of Log is bold and the fourth italic; bold ends up innermost and colour
  // outermost.
  EXPECT_TRUE(log.Has(yl::LogType::Log, "<color=#00ff00ff><i><b>完毕</b></i></color>"));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "<color=#000000ff><i>plain</i></color>"));
}

TEST(EncryptUtility, KeyAndIvChecksLogAndGiveNothing) {
  yl::Bytes data{1, 2, 3};
  struct Case {
    std::string key, iv, error;
  };
  // Lengths count bytes: six Chinese characters at three bytes each give the 18 in the second
  // message.
  const Case cases[] = {
      {"123456789012345", kIv, "aes key 长度不等于16or24or32 current:15"},
      {"一二三四五六", kIv, "aes key 长度不等于16or24or32 current:18"},  // UTF-8 bytes, not characters
      {kKey, "12345678901234567", "aes iv 长度不等于128 current17"},
      // The key is checked first.
      {"short", "short", "aes key 长度不等于16or24or32 current:5"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    LogCapture log;
    EXPECT_FALSE(EncryptUtility::AESEncrypt(data, c.key, c.iv).has_value());
    EXPECT_FALSE(EncryptUtility::AESDecrypt(data, c.key, c.iv).has_value());
    // Encrypting and decrypting run the same check, so each bad pair logs its message twice. The
    // capture is made anew per case, which keeps earlier lines out of the count.
    EXPECT_EQ(log.Of(yl::LogType::Error), (std::vector<std::string>{c.error, c.error}));
  }
  // A 32-byte key is accepted too, and the 10-byte text, which is no multiple of the 16-byte AES
  // block, comes back without padding.
  auto c = EncryptUtility::AESEncrypt(yl::AsBytes("{\"Fps\":60}"), "0123456789abcdef0123456789abcdef", kIv);
  ASSERT_TRUE(c);
  EXPECT_EQ(yl::ToString(*EncryptUtility::AESDecrypt(*c, "0123456789abcdef0123456789abcdef", kIv)), "{\"Fps\":60}");
}

struct Row {
  int id = 0;
  std::string text;
};
void to_json(nlohmann::json& j, const Row& r) { j = {{"id", r.id}, {"text", r.text}}; }
void from_json(const nlohmann::json& j, Row& r) {
  JsonField(j, "id", r.id);
  JsonField(j, "text", r.text);
}
// The non-zero default of version makes it visible that a key absent from the JSON leaves the
// field alone.
struct Table {
  std::vector<Row> datas;
  int version = 7;
};
void from_json(const nlohmann::json& j, Table& t) {
  if (j.contains("datas")) t.datas = j["datas"].get<std::vector<Row>>();
  JsonField(j, "version", t.version);
}

TEST(JsonObjectUtility, WrapsArraysUnderAPrefix) {
  std::vector<Row> rows{{1, "笔"}, {2, "毡"}};
  // The string overload pastes its text in verbatim, while the one taking rows serialises them
  // first.
  EXPECT_EQ(JsonObjectUtility::ToJsonObject(std::string("[1,2]"), "datas"), "{ \"datas\": [1,2]}");
  std::string text = JsonObjectUtility::ToJsonArray(rows);
  EXPECT_EQ(JsonObjectUtility::ToJsonObject(rows, "datas"), "{ \"datas\": " + text + "}");

  // The text is a bare array, which Table cannot read by key; the prefix turns it into an object
  // with a "datas" member before parsing.
  auto t = JsonObjectUtility::FormJson<Table>(text, "datas");
  ASSERT_EQ(t.datas.size(), 2u);
  EXPECT_EQ(t.datas[1].text, "毡");
  EXPECT_EQ(t.version, 7);
  // Without a prefix the text is parsed as it is.
  EXPECT_EQ(JsonObjectUtility::FormJson<Row>(R"({"id":5})").id, 5);

  Row r{9, "keep"};
  JsonObjectUtility::FromJsonOverwrite(R"({"id":3})", r);
  EXPECT_EQ(r.id, 3);
  EXPECT_EQ(r.text, "keep");
  EXPECT_THROW(JsonObjectUtility::FromJsonOverwrite(R"({"id":"3"})", r), nlohmann::json::exception);
  // Wrapping does not validate the text, so the unclosed array surfaces as a parse exception.
  EXPECT_THROW(JsonObjectUtility::FormJson<Table>("[1,", "datas"), nlohmann::json::exception);
}

TEST(AppConfig, KeysPresentOverwriteDefaults) {
  auto c = AppConfig::FromJsonText(R"({"Fps":60,"Unknown":1})");
  AppConfig d;
  EXPECT_EQ(c.Fps, 60);
  EXPECT_TRUE(c.MutilTouch && c.NeverSleep && c.LogEnable);
  EXPECT_FALSE(c.LogTrace || c.ConsoleEnable);
  EXPECT_EQ(c.ABManifestName, "assetbundle");
  EXPECT_EQ(c.ABManifestJsonName, "assetbundleinfo.json");
  // With Fps put back to its default, the two configs must serialise alike, which covers every
  // field written to JSON without naming each one.
  c.Fps = d.Fps;
  nlohmann::json a = c, b = d;
  EXPECT_EQ(a, b);

  auto full = AppConfig::FromJsonText(
      R"({"Fps":45,"MutilTouch":false,"NeverSleep":false,"LogTrace":true,"ABManifestName":"m",
          "ListParams":[{"key":"a","value":"1"},{"key":"a","value":"2"},{"key":"e","value":""}]})");
  EXPECT_EQ(full.Fps, 45);
  EXPECT_FALSE(full.MutilTouch);
  EXPECT_FALSE(full.NeverSleep);
  EXPECT_TRUE(full.LogTrace);
  EXPECT_EQ(full.ABManifestName, "m");

  LogCapture log;
  EXPECT_EQ(full.GetValue("a"), "1");  // the first entry wins
  // An empty value counts as missing, and the next lookup shows that keys are case-sensitive. Both
  // misses log a line; the hit on "a" logs none.
  EXPECT_EQ(full.GetValue("e"), std::nullopt);
  EXPECT_EQ(full.GetValue("A"), std::nullopt);
  auto lines = log.Of(yl::LogType::Log);
  EXPECT_EQ(lines, (std::vector<std::string>{"<color=#ffff00ff>appconfig该key:e 没有对应value</color>",
                                             "<color=#ffff00ff>appconfig该key:A 没有对应value</color>"}));
}

TEST(AppConfig, BadFilesLogAndGiveNothing) {
  // The result is dereferenced unchecked, so a key passed here must have a valid length.
  auto enc = [](const std::string& s, const std::string& key = kKey) {
    return yl::ToString(*EncryptUtility::AESEncrypt(yl::AsBytes(s), key, kIv));
  };
  std::string good = enc(R"({"Fps":60})");
  // The fixed seed gives the same bytes on each run, and 64 is a whole number of AES blocks, so
  // length alone does not reject them.
  std::mt19937 rng(5);
  std::string random(64, '\0');
  for (auto& ch : random) ch = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::string bytes;
    const char* expect;
  };
  // The first four cases fail while decrypting. The others decrypt properly and are refused
  // afterwards, for their syntax, shape, field type, range or encoding. The wrong key is itself 16
  // bytes long, so it gets past the length check.
  const Case cases[] = {
      {"zero-length", "", "解密失败"},
      {"truncated", good.substr(0, 15), "解密失败"},
      {"random", random, "解密失败"},
      {"wrong key", enc(R"({"Fps":60})", "another-key-1234"), "解密失败"},
      {"not json", enc("Fps=60"), "解析失败"},
      {"array", enc("[1,2]"), "解析失败"},
      {"wrong type", enc(R"({"Fps":"60"})"), "解析失败"},
      {"out of range", enc(R"({"Fps":300})"), "解析失败"},
      {"bad utf-8", enc("{\"ABExtensionName\":\"\xff\xfe\"}"), "解析失败"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(AppConfig::FromFileBytes(c.bytes, kKey, kIv).has_value());
    auto errs = log.Of(yl::LogType::Error);
    // Stops the test if nothing was logged, since errs[0] is read next.
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find(c.expect), std::string::npos) << errs[0];
  }
  std::string plain;
  auto ok = AppConfig::FromFileBytes(good, kKey, kIv, &plain);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Fps, 60);
  EXPECT_EQ(plain, R"({"Fps":60})");
}

TEST(Bezier, HalfwayControlWithoutOffsetIsAStraightMove) {
  yl::Vec3 s{1, 2, 0}, e{5, -2, 3};
  auto p = ExtensionTools::MakeBezier2(s, e, 0.5f, {});
  for (float t : {0.f, 0.25f, 0.5f, 0.9f, 1.f}) {
    // With its control point at the midpoint, a quadratic curve reduces to linear interpolation,
    // so each sample must lie at the same fraction of the segment.
    yl::Vec3 onLine = s + (e - s) * t;
    EXPECT_NEAR(yl::Vec3::Distance(p.At(t), onLine), 0.f, 1e-5f) << t;
  }
  // An offset moves the control point off the midpoint; the curve bends towards it by half at t=0.5.
  auto bent = ExtensionTools::MakeBezier2(s, e, 0.5f, {0, 4, 0});
  // The midpoint of s and e is (3, 0, 1.5); adding the offset (0, 4, 0) gives (3, 4, 1.5).
  EXPECT_NEAR(yl::Vec3::Distance(bent.control, yl::Vec3{3, 4, 1.5f}), 0.f, 1e-5f);
  // At t=0.5 the weights are 1/4, 1/2 and 1/4, so y is 0.5 + 2 - 0.5 = 2, half of the offset of 4.
  EXPECT_NEAR(yl::Vec3::Distance(bent.At(0.5f), yl::Vec3{3, 2, 1.5f}), 0.f, 1e-5f);
  // Ends are exact and t is clamped.
  EXPECT_EQ(bent.At(-1.f), s);
  EXPECT_EQ(bent.At(2.f), e);
  // Start equal to end: no direction, so only the offset places the control point.
  auto still = ExtensionTools::MakeBezier2(s, s, 0.5f, {1, 0, 0});
  EXPECT_EQ(still.control, (yl::Vec3{2, 2, 0}));
}

TEST(DeviceUtility, PadIsAScreenLessLongThan1_7) {
  // 2340/1080 is about 2.17, a phone; 2048/1536 is about 1.33, a pad. The orientation says which
  // side is the long one, and Unknown gives false even for a pad's size.
  EXPECT_FALSE(DeviceUtility::IsPadFor(OrientationType::Landscape, 2340, 1080));
  EXPECT_TRUE(DeviceUtility::IsPadFor(OrientationType::Landscape, 2048, 1536));
  EXPECT_TRUE(DeviceUtility::IsPadFor(OrientationType::Portrait, 1536, 2048));
  EXPECT_FALSE(DeviceUtility::IsPadFor(OrientationType::Portrait, 1080, 2340));
  EXPECT_FALSE(DeviceUtility::IsPadFor(OrientationType::Unknown, 2048, 1536));
  int reads = 0;
  DeviceUtility::SetScreenSizeSource([&](int& w, int& h) { ++reads, w = 1536, h = 2048; });
  EXPECT_EQ(DeviceUtility::Orientation(), OrientationType::Portrait);
  EXPECT_TRUE(DeviceUtility::IsPad());
  EXPECT_EQ(DeviceUtility::ScreenWidth(), 1536);
  EXPECT_EQ(reads, 1);  // read once and kept
  // The source captures locals by reference, so it must be taken out before they go out of scope.
  DeviceUtility::SetScreenSizeSource(nullptr);
}

// Declared at namespace scope because a local class cannot have static data members. The sleep
// keeps construction going long enough for other threads to ask for the instance meanwhile.
struct Counted {
  static inline std::atomic<int> made{0};
  Counted() {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
};

TEST(Singleton, ManyThreadsGetOneInstance) {
  std::vector<std::thread> ts;
  // Sized up front so that each thread writes its own slot without a lock or reallocation; the
  // index is captured by value because the loop goes on changing it.
  std::vector<Counted*> seen(16);
  for (int i = 0; i < 16; ++i) ts.emplace_back([&, i] { seen[i] = Singleton<Counted>::Ins(); });
  for (auto& t : ts) t.join();
  EXPECT_EQ(Counted::made.load(), 1);
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(ExtensionTools, FileSchemeIsLoggedButKept) {
  LogCapture log;
  EXPECT_EQ(ExtensionTools::VerifyWWWLocalUri("file:///a/AppConfig.json"), "file:///a/AppConfig.json");
  EXPECT_EQ(ExtensionTools::VerifyWWWLocalUri("/a/AppConfig.json"), "/a/AppConfig.json");
  // Just one line is expected: the plain path logs nothing.
  EXPECT_EQ(log.Of(yl::LogType::Error), std::vector<std::string>{"不需要加file://"});
}

}  // namespace

namespace {

TEST(Layers, NamesResolveToTheProjectsNumbersAndSingleBitMasks) {
  yl::Layers::SetName(3, "Ground");
  yl::Layers::SetName(9, "InteractGo");
  yl::Layers::SetName(31, "OnlyGo2Ground");
  // Comes after the names are set, so that the lookups below see them.
  Layers::Refresh();
  EXPECT_EQ(Layers::LayerIndexValue(LayerEnums::Ground), 3);
  EXPECT_EQ(Layers::LayerMaskValue(LayerEnums::Ground), 1 << 3);
  EXPECT_EQ(Layers::LayerIndexValue(LayerEnums::InteractGo), 9);
  EXPECT_EQ(Layers::LayerMaskValue(LayerEnums::InteractGo), 1 << 9);
  // Bit 31 is the sign bit of an int mask, hence the comparison as unsigned.
  EXPECT_EQ(static_cast<unsigned>(Layers::LayerMaskValue(LayerEnums::OnlyGo2Ground)), 1u << 31);
  EXPECT_STREQ(LayerName(LayerEnums::Misc_Water), "Misc_Water");
  // The tag's text is shorter than its identifier, so neither can be derived from the other.
  EXPECT_STREQ(Tags::InterableObject, "InterableObj");
  EXPECT_STREQ(Prefs::startpv, "startpv");
}

}  // namespace
