#include "model/look_preset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

#include "model/look_preset_store.h"
#include "platform/regular_file.h"
#include "settings_fakes.h"
#include "support/temp_dir.h"

namespace brimlet {
namespace {

using testing::SpyDefaults;
using testing::TempDir;

FrameStyle imageFrame(std::string file, double padding = 0.07) {
  FrameStyle frame;
  frame.fill = FrameStyle::Fill::image(std::move(file));
  frame.padding = padding;
  return frame;
}

KeystrokeStyle largeKeys() {
  KeystrokeStyle keys;
  keys.fontSize = 60;
  return keys;
}

TEST(CleanPresetName, TrimsWhiteSpaceAndNamesEmptyOnes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  \n\t \r\n", "Untitled Look"},
      {"", "Untitled Look"},
      {"  Word \n", "Word"},
      {"Two words", "Two words"},
      {"\u00a0Launch\u2028", "Launch"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(cleanPresetName(text), expected) << text;
}

TEST(LookPreset, TakesTheLookOfAnEdit) {
  RecordingEdit edit;
  edit.format = OutputFormat::tall;
  edit.keys = largeKeys();
  edit.motionBlur = 1.7;
  edit.trimStart = 3;
  const LookPreset preset("  name ", edit);
  EXPECT_FALSE(preset.id.isNull());
  EXPECT_EQ(preset.name, "  name ");
  EXPECT_EQ(preset.format, OutputFormat::tall);
  EXPECT_EQ(preset.frame, FrameStyle());
  EXPECT_EQ(preset.cursor, CursorStyle());
  EXPECT_EQ(preset.webcam, WebcamStyle());
  EXPECT_EQ(preset.keys, largeKeys());
  EXPECT_EQ(preset.motionBlur, 1.0);
  EXPECT_EQ(LookPreset("x", RecordingEdit()).motionBlur, 0.0);
  EXPECT_EQ(LookPreset("x", RecordingEdit()).keys, std::nullopt);
  EXPECT_NE(LookPreset("x", edit).id, preset.id);
}

TEST(LookPreset, JsonFormWritesOptionalKeysOnlyWhenSet) {
  LookPreset preset("Look", RecordingEdit());
  preset.motionBlur.reset();
  const JsonValue json = preset.toJson();
  EXPECT_FALSE(json.contains("keys"));
  EXPECT_FALSE(json.contains("motionBlur"));
  EXPECT_EQ(json["format"], "16:9");
  EXPECT_EQ(json["id"].get<std::string>(),
            preset.id.toString(QUuid::WithoutBraces).toUpper().toStdString());
  EXPECT_EQ(Decoder(json).as<LookPreset>(), preset);

  preset.keys = largeKeys();
  preset.motionBlur = 0.5;
  preset.frame = imageFrame("preset-0A1B2C3D.png");
  EXPECT_EQ(Decoder(preset.toJson()).as<LookPreset>(), preset);

  for (const char* key : {"id", "name", "format", "frame", "cursor", "webcam"}) {
    JsonValue missing = preset.toJson();
    missing.erase(key);
    EXPECT_THROW(Decoder(missing).as<LookPreset>(), JsonDecodingError) << key;
  }
  JsonValue badId = preset.toJson();
  badId["id"] = "not-a-uuid";
  EXPECT_THROW(Decoder(badId).as<LookPreset>(), JsonDecodingError);
  JsonValue sparse = preset.toJson();
  sparse["cursor"] = JsonValue::object();
  EXPECT_EQ(Decoder(sparse).as<LookPreset>().cursor, CursorStyle());
}

TEST(LookPreset, MatchesTheEditsThatWearItsLook) {
  const LookPreset plain("Plain", RecordingEdit());
  struct Case {
    const char* what;
    std::function<void(LookPreset&)> preset;
    std::function<void(RecordingEdit&)> edit;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"an edit without looks", [](auto&) {}, [](auto&) {}, true},
      {"the defaults written out", [](auto&) {},
       [](auto& e) {
         e.format = OutputFormat::wide;
         e.frame = FrameStyle();
         e.cursor = CursorStyle();
         e.webcam = WebcamStyle();
       },
       true},
      {"another format", [](auto&) {}, [](auto& e) { e.format = OutputFormat::gif; }, false},
      {"a smaller cursor", [](auto&) {}, [](auto& e) { e.cursor = CursorStyle{.scale = 1}; },
       false},
      {"a hidden webcam", [](auto&) {}, [](auto& e) { e.webcam = WebcamStyle{.hidden = true}; },
       false},
      {"a preset without keys and an edit with some", [](auto& p) { p.keys.reset(); },
       [](auto& e) { e.keys = largeKeys(); }, true},
      {"a preset with keys and an edit without", [](auto& p) { p.keys = KeystrokeStyle(); },
       [](auto&) {}, false},
      {"equal keys", [](auto& p) { p.keys = largeKeys(); }, [](auto& e) { e.keys = largeKeys(); },
       true},
      {"no motion blur in the preset", [](auto& p) { p.motionBlur.reset(); },
       [](auto& e) { e.motionBlur = 0.4; }, true},
      {"motion blur 0 and none in the edit", [](auto&) {}, [](auto&) {}, true},
      {"motion blur 0 and a negative one", [](auto&) {}, [](auto& e) { e.motionBlur = -2; }, true},
      {"motion blur 1 and more", [](auto& p) { p.motionBlur = 1; },
       [](auto& e) { e.motionBlur = 3; }, true},
      {"motion blur that differs", [](auto& p) { p.motionBlur = 0.5; },
       [](auto& e) { e.motionBlur = 0.25; }, false},
      {"two copies of one image", [](auto& p) { p.frame = imageFrame("preset-1.png"); },
       [](auto& e) { e.frame = imageFrame("background-2.jpg"); }, true},
      {"images with other padding", [](auto& p) { p.frame = imageFrame("preset-1.png"); },
       [](auto& e) { e.frame = imageFrame("background-2.png", 0.2); }, false},
      {"an image preset and no frame in the edit",
       [](auto& p) { p.frame = imageFrame("preset-1.png"); }, [](auto&) {}, false},
      {"a solid fill against the default gradient",
       [](auto& p) { p.frame.fill = FrameStyle::Fill::color(parseHexColor("#000000")); },
       [](auto&) {}, false},
  };
  for (const Case& c : cases) {
    LookPreset preset = plain;
    RecordingEdit edit;
    c.preset(preset);
    c.edit(edit);
    EXPECT_EQ(preset.matchesEdit(edit), c.matches) << c.what;
  }
}

class LookPresetStoreTest : public ::testing::Test {
 protected:
  LookPresetStoreTest() {
    std::filesystem::create_directories(recording);
    testing::writeFile(recording / "bg.PNG", "png bytes");
    testing::writeFile(recording / "noext", "more bytes");
  }

  LookPresetStore& make() {
    return *stores.emplace_back(std::make_unique<LookPresetStore>(defaults, presetsFolder));
  }

  static RecordingEdit editWithImage(std::string file) {
    RecordingEdit edit;
    edit.frame = imageFrame(std::move(file));
    return edit;
  }

  static std::string imageOf(const LookPreset& preset) {
    return std::get<FrameStyle::Fill::ImageFill>(preset.frame.fill.value).file;
  }

  TempDir dir;
  std::filesystem::path presetsFolder = dir / "data" / "Brimlet" / "Presets";
  std::filesystem::path recording = dir / "take.brimlet";
  SpyDefaults defaults;
  std::vector<std::unique_ptr<LookPresetStore>> stores;
};

TEST_F(LookPresetStoreTest, AddingCopiesTheImageAndSaves) {
  LookPresetStore& store = make();
  EXPECT_FALSE(std::filesystem::exists(presetsFolder)) << "made only for the first image";
  const LookPreset added = store.addPreset("  Launch \n", editWithImage("bg.PNG"), recording);
  EXPECT_EQ(added.name, "Launch");
  EXPECT_THAT(imageOf(added), ::testing::MatchesRegex("preset-[0-9A-F]{8}\\.PNG"));
  EXPECT_EQ(testing::readFile(presetsFolder / imageOf(added)), "png bytes");
  const LookPreset other = store.addPreset("", editWithImage("noext"), recording);
  EXPECT_EQ(other.name, "Untitled Look");
  EXPECT_THAT(imageOf(other), ::testing::MatchesRegex("preset-[0-9A-F]{8}\\.png"));
  EXPECT_EQ(store.presets(), (std::vector<LookPreset>{added, other}));
  EXPECT_EQ(make().presets(), store.presets());
}

TEST_F(LookPresetStoreTest, AFailedCopyAddsNothingAndSaysWhy) {
  LookPresetStore& store = make();
  // Sparse: over the limit of what the renderer reads, nothing on the disk.
  testing::writeFile(recording / "huge.png", "");
  std::filesystem::resize_file(recording / "huge.png",
                               platform::RecordingFileLimits::backgroundImageFile + 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"huge.png",
       "The image \"huge.png\" could not be copied: it is larger than 64 MB, the largest "
       "background picture Brimlet draws."},
      {"missing.png", "The image \"missing.png\" could not be copied: No such file or directory."},
      {"../take.brimlet/bg.PNG",
       "The image \"../take.brimlet/bg.PNG\" could not be copied: it is not a file of its folder."},
  };
  for (const auto& [file, message] : cases) {
    try {
      store.addPreset("x", editWithImage(file), recording);
      ADD_FAILURE() << file;
    } catch (const ImageCopyError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  std::filesystem::create_symlink(recording / "bg.PNG", recording / "link.png");
  EXPECT_THROW(store.addPreset("x", editWithImage("link.png"), recording), ImageCopyError);
  EXPECT_TRUE(store.presets().empty());
  EXPECT_TRUE(defaults.writes.empty());
}

TEST_F(LookPresetStoreTest, UpdatingReplacesTheImageOnlyAfterTheNewCopy) {
  LookPresetStore& store = make();
  const LookPreset first = store.addPreset("First", editWithImage("bg.PNG"), recording);
  const LookPreset second = store.addPreset("Second", RecordingEdit(), recording);

  RecordingEdit changed = editWithImage("missing.png");
  EXPECT_THROW(store.updatePreset(first.id, changed, recording), ImageCopyError);
  EXPECT_EQ(store.presets().front(), first);
  EXPECT_TRUE(std::filesystem::exists(presetsFolder / imageOf(first)));

  changed = editWithImage("noext");
  changed.format = OutputFormat::square;
  store.updatePreset(first.id, changed, recording);
  const LookPreset& updated = store.presets().front();
  EXPECT_EQ(updated.id, first.id);
  EXPECT_EQ(updated.name, "First");
  EXPECT_EQ(updated.format, OutputFormat::square);
  EXPECT_NE(imageOf(updated), imageOf(first));
  EXPECT_TRUE(std::filesystem::exists(presetsFolder / imageOf(updated)));
  EXPECT_FALSE(std::filesystem::exists(presetsFolder / imageOf(first)));
  EXPECT_EQ(store.presets().back(), second);
  EXPECT_EQ(make().presets(), store.presets());

  const auto before = store.presets();
  store.updatePreset(QUuid::createUuid(), changed, recording);
  store.renamePreset(QUuid::createUuid(), "x");
  store.deletePreset(QUuid::createUuid());
  EXPECT_EQ(store.presets(), before);
}

TEST_F(LookPresetStoreTest, RenamingAndDeletingTheDefault) {
  LookPresetStore& store = make();
  const LookPreset kept = store.addPreset("Kept", RecordingEdit(), recording);
  const LookPreset gone = store.addPreset("Gone", editWithImage("bg.PNG"), recording);
  store.setDefaultID(gone.id);
  store.save();
  EXPECT_EQ(defaults.string("defaultLookPreset"),
            gone.id.toString(QUuid::WithoutBraces).toUpper().toStdString());
  EXPECT_EQ(make().defaultPreset(), gone);

  store.renamePreset(kept.id, "\n  Renamed  ");
  EXPECT_EQ(store.presets().front().name, "Renamed");
  store.renamePreset(kept.id, " ");
  EXPECT_EQ(store.presets().front().name, "Untitled Look");

  store.deletePreset(gone.id);
  EXPECT_EQ(store.defaultID(), std::nullopt);
  EXPECT_FALSE(defaults.contains("defaultLookPreset"));
  EXPECT_FALSE(std::filesystem::exists(presetsFolder / imageOf(gone)));
  EXPECT_EQ(make().presets().size(), 1u);
}

TEST_F(LookPresetStoreTest, ApplyingDressesACopyOfTheEdit) {
  LookPresetStore& store = make();
  RecordingEdit edit;
  edit.format = OutputFormat::gif;
  edit.frame = imageFrame("old.png");
  edit.cursor = CursorStyle{.scale = 1};
  edit.webcam = WebcamStyle{.size = 0.4};
  edit.keys = largeKeys();
  edit.motionBlur = 0.3;
  edit.trimStart = 2;
  edit.zoomAmount = 2.5;

  LookPreset defaultsLook("Defaults", RecordingEdit());
  RecordingEdit dressed = store.applyPreset(defaultsLook, edit, recording);
  EXPECT_EQ(dressed.format, std::nullopt);
  EXPECT_EQ(dressed.frame, std::nullopt);
  EXPECT_EQ(dressed.cursor, std::nullopt);
  EXPECT_EQ(dressed.webcam, std::nullopt);
  EXPECT_EQ(dressed.keys, largeKeys()) << "a preset without keys leaves them";
  EXPECT_EQ(dressed.motionBlur, std::nullopt) << "motion blur 0 is stored as absent";
  EXPECT_EQ(dressed.trimStart, 2);
  EXPECT_EQ(dressed.zoomAmount, 2.5);
  EXPECT_TRUE(defaultsLook.matchesEdit(dressed));

  defaultsLook.motionBlur.reset();
  EXPECT_EQ(store.applyPreset(defaultsLook, edit, recording).motionBlur, 0.3);

  const LookPreset withImage = store.addPreset("Image", editWithImage("bg.PNG"), recording);
  LookPreset styled = withImage;
  styled.format = OutputFormat::tall;
  styled.keys = KeystrokeStyle();
  styled.motionBlur = 0.75;
  const std::filesystem::path otherTake = dir / "other.brimlet";
  dressed = store.applyPreset(styled, RecordingEdit(), otherTake);
  EXPECT_EQ(dressed.format, OutputFormat::tall);
  EXPECT_EQ(dressed.keys, KeystrokeStyle());
  EXPECT_EQ(dressed.motionBlur, 0.75);
  ASSERT_TRUE(dressed.frame);
  const std::string copy = std::get<FrameStyle::Fill::ImageFill>(dressed.frame->fill.value).file;
  EXPECT_THAT(copy, ::testing::MatchesRegex("background-[0-9A-F]{8}\\.PNG"));
  EXPECT_EQ(testing::readFile(otherTake / copy), "png bytes");
  EXPECT_TRUE(styled.matchesEdit(dressed));

  std::filesystem::remove(presetsFolder / imageOf(withImage));
  EXPECT_THROW(store.applyPreset(withImage, edit, recording), ImageCopyError);
}

TEST_F(LookPresetStoreTest, LoadingIgnoresWhatCannotBeRead) {
  LookPresetStore& store = make();
  const LookPreset preset = store.addPreset("Look", RecordingEdit(), recording);
  store.setDefaultID(QUuid::createUuid());
  store.save();
  EXPECT_EQ(make().defaultID(), std::nullopt) << "a default naming no preset";
  defaults.set("defaultLookPreset", "not a uuid");
  EXPECT_EQ(make().defaultID(), std::nullopt);
  defaults.set("defaultLookPreset", preset.id.toString(QUuid::WithoutBraces).toStdString());
  EXPECT_EQ(make().defaultID(), preset.id) << "lower-case UUID text";

  JsonValue list = JsonValue::array({preset.toJson(), preset.toJson()});
  list[1].erase("webcam");
  defaults.set("lookPresets", platform::DefaultsData{list.dump()});
  EXPECT_TRUE(make().presets().empty());
  defaults.set("lookPresets", platform::DefaultsData{"not json"});
  EXPECT_TRUE(make().presets().empty());
}

TEST_F(LookPresetStoreTest, AListThatCannotBeEncodedLeavesTheStoredOne) {
  LookPresetStore& store = make();
  const LookPreset preset = store.addPreset("Look", RecordingEdit(), recording);
  const std::optional<std::string> stored = defaults.data("lookPresets");
  LookPreset broken = preset;
  broken.motionBlur = std::nan("");
  store.setPresets({broken});
  store.setDefaultID(preset.id);
  store.save();
  EXPECT_EQ(defaults.data("lookPresets"), stored);
  EXPECT_TRUE(defaults.contains("defaultLookPreset"));
}

TEST_F(LookPresetStoreTest, TheFormerDefaultFrameBecomesADefaultPresetOnce) {
  FrameStyle frame;
  frame.padding = 0.2;
  defaults.preset("defaultFrame", platform::DefaultsData{frame.toJson().dump()});
  defaults.preset("defaultFormat", "1:1");
  LookPresetStore& store = make();
  ASSERT_EQ(store.presets().size(), 1u);
  const LookPreset& migrated = store.presets().front();
  EXPECT_EQ(migrated.name, "My Look");
  EXPECT_EQ(migrated.frame, frame);
  EXPECT_EQ(migrated.format, OutputFormat::square);
  EXPECT_EQ(migrated.keys, std::nullopt);
  EXPECT_EQ(migrated.motionBlur, std::nullopt);
  EXPECT_EQ(store.defaultPreset(), migrated);
  EXPECT_FALSE(defaults.contains("defaultFrame"));
  EXPECT_TRUE(defaults.contains("defaultFormat"));
  EXPECT_EQ(make().presets().size(), 1u);
  EXPECT_EQ(stores.back()->defaultID(), migrated.id);

  defaults.preset("defaultFrame", platform::DefaultsData{"{\"padding\": \"wide\"}"});
  defaults.preset("defaultFormat", "4:3");
  EXPECT_EQ(make().presets().size(), 1u) << "an undecodable frame is dropped";
  EXPECT_FALSE(defaults.contains("defaultFrame"));

  SpyDefaults fresh;
  fresh.preset("defaultFrame", platform::DefaultsData{FrameStyle().toJson().dump()});
  fresh.preset("defaultFormat", "4:3");
  const LookPresetStore plain(fresh, presetsFolder);
  ASSERT_EQ(plain.presets().size(), 1u);
  EXPECT_EQ(plain.presets().front().format, OutputFormat::wide);
  EXPECT_EQ(plain.presets().front().frame, FrameStyle());
}

}  // namespace
}  // namespace brimlet
