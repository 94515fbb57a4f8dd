/*
 * Checks how post-process profiles load from JSON, how a volume's own copy parts from the shared
 * asset, and how the enabled volumes resolve to one set of values. The profile tests that need a
 * file write it to a temporary content folder, start a harness on that folder and load a scene
 * whose volumes name the file. Loading reports through a string, where empty means success, so a
 * refused profile shows up as text to search. The last test needs no harness: it hands parsed
 * settings straight to the environment reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/PostProcess.h"
#include "engine/render/RenderScene.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// A content folder with one profile file in it.
struct Content {
    // Tests declare the Content before the Harness, so the folder is destroyed after the engine
    // that reads from it.
    test::TempDir dir;
    explicit Content(const std::string& profile) {
        std::filesystem::create_directories(dir.path() / "profiles");
        // An ofstream does not create folders, hence the step above. The temporary stream closes
        // at the end of this statement, so the text is on disk before any scene loads.
        std::ofstream(dir.file("profiles/Level.json")) << profile;
    }
    test::HarnessOptions options() const {
        test::HarnessOptions o;
        o.contentDir = dir.path().string();
        return o;
    }
};

// Both volumes name the same file, so a change leaking into the shared asset through one would
// show in the other. Their order matters too: Other comes second and wins where both set a value.
const char* kTwoVolumes = R"({ "objects": [
    { "name": "Global", "components": [{ "type": "PostProcessVolume", "sharedProfile": "profiles/Level.json" }] },
    { "name": "Other", "components": [{ "type": "PostProcessVolume", "sharedProfile": "profiles/Level.json" }] } ] })";
}  // namespace

TEST(PostProcess, ProfileReadsItsSettingsAndLeavesOutWhatItHasNot) {
    Content c(R"({ "vignette": { "intensity": 0.3, "color": [1, 0, 0] } })");
    test::Harness h(c.options());
    ASSERT_EQ(h.loadSceneText(kTwoVolumes), "");
    const PostProcessProfile* p = h.get<PostProcessVolume>("Global")->sharedProfile.get();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->vignette(), nullptr);
    EXPECT_FLOAT_EQ(p->vignette()->intensity, 0.3f);
    EXPECT_EQ(p->vignette()->color, Color::red());
    EXPECT_EQ(p->colorAdjustments(), nullptr);
}

TEST(PostProcess, OwnCopyChangesLeaveTheSharedProfileAlone) {
    Content c(R"({ "vignette": { "intensity": 0.2 }, "colorAdjustments": { "postExposure": 0 } })");
    test::Harness h(c.options());
    ASSERT_EQ(h.loadSceneText(kTwoVolumes), "");
    auto* global = h.get<PostProcessVolume>("Global");
    auto* other = h.get<PostProcessVolume>("Other");
    // Must come before the first profile() call, which is what makes the copy.
    EXPECT_FALSE(global->hasOwnProfile());
    PostProcessProfile* own = global->profile();
    EXPECT_EQ(global->profile(), own);  // made once
    own->vignette()->intensity = 0.65f;
    own->colorAdjustments()->postExposure = 2;
    EXPECT_FLOAT_EQ(global->sharedProfile->vignette()->intensity, 0.2f);
    // Other has no copy of its own, so its active profile is the shared one; Global's is its
    // edited copy.
    EXPECT_FLOAT_EQ(other->activeProfile()->vignette()->intensity, 0.2f);
    EXPECT_FLOAT_EQ(global->activeProfile()->vignette()->intensity, 0.65f);
    // The next load of the level finds the asset as the file says.
    ASSERT_EQ(h.loadSceneText(kTwoVolumes), "");
    // The volume is looked up again because the reload replaced the scene. Reading 0.2 and not
    // 0.65 shows the new copy was taken from an unedited asset.
    EXPECT_FLOAT_EQ(h.get<PostProcessVolume>("Global")->profile()->vignette()->intensity, 0.2f);
}

TEST(PostProcess, EnabledVolumesAddUpLastOneWinsPerSetting) {
    Content c(R"({ "colorAdjustments": { "postExposure": 1 } })");
    test::Harness h(c.options());
    ASSERT_EQ(h.loadSceneText(kTwoVolumes), "");
    auto& scene = h.scene().system<RenderScene>();
    // Exposure is 2 to the power of postExposure. Both volumes say 1, and the result is 2^1 = 2;
    // adding the stops would give 2^2 = 4.
    EXPECT_FLOAT_EQ(resolvePostProcess(scene).exposure, 2.0f);
    // Only Other's copy changes, and as the later volume it wins: 2^-2 = 0.25.
    h.get<PostProcessVolume>("Other")->profile()->colorAdjustments()->postExposure = -2;
    EXPECT_FLOAT_EQ(resolvePostProcess(scene).exposure, 0.25f);
    h.get<PostProcessVolume>("Other")->setEnabled(false);
    EXPECT_FLOAT_EQ(resolvePostProcess(scene).exposure, 2.0f);
    // The other volume holds a vignette; the global one still sets the exposure.
    h.get<PostProcessVolume>("Other")->setEnabled(true);
    h.get<PostProcessVolume>("Other")->profile()->addVignette().intensity = 0.5f;
    // Other's copy still holds -2 from above, which would resolve to 0.25; at 1 it gives 2.
    h.get<PostProcessVolume>("Other")->profile()->colorAdjustments()->postExposure = 1;
    PostProcessSettings s = resolvePostProcess(scene);
    EXPECT_FLOAT_EQ(s.vignetteIntensity, 0.5f);
    EXPECT_FLOAT_EQ(s.exposure, 2.0f);
}

TEST(PostProcess, VolumeWithoutProfileGetsAnEmptyOwnOne) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [{ "name": "V", "components": [{ "type": "PostProcessVolume" }] }] })"), "");
    auto* v = h.get<PostProcessVolume>("V");
    // Asked before profile(), since activeProfile() creates nothing and profile() does.
    EXPECT_EQ(v->activeProfile(), nullptr);
    ASSERT_NE(v->profile(), nullptr);
    EXPECT_EQ(v->profile()->vignette(), nullptr);
    EXPECT_EQ(v->profile()->colorAdjustments(), nullptr);
}

TEST(PostProcess, BadProfileRefusesTheSceneNamingFileAndField) {
    struct Case {
        const char* profile;
        const char* message;
    } cases[] = {
        {R"({ "vignete": {} })", "unknown setting \"vignete\""},
        {R"({ "vignette": { "intensity": "strong" } })", "vignette, field 'intensity': expected a number"},
        {R"({ "vignette": { "intensity": 1.5 } })", "field 'intensity': must be within 0..1"},
        {R"({ "vignette": { "colour": [1, 0, 0] } })", "field 'colour': unknown field"},
        {R"({ "colorAdjustments": { "postExposure": [1] } })", "field 'postExposure': expected a number"},
        {R"({ "vignette": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        Content content(c.profile);
        // A new harness for each case, so the null scene checked below can't be affected by an
        // earlier case.
        test::Harness h(content.options());
        std::string error = h.loadSceneText(kTwoVolumes);
        EXPECT_NE(error.find("profiles/Level.json"), std::string::npos) << error;
        // Global is named because it is the first object in the scene to use the bad file.
        EXPECT_NE(error.find("object 'Global', component 'PostProcessVolume', field 'sharedProfile'"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(h.engine().scene(), nullptr);
    }
}

TEST(PostProcess, SceneSettingsReadTheLookOrSayWhatIsWrong) {
    struct Case {
        const char* settings;
        const char* error;  // empty: accepted
    } cases[] = {
        {R"({ "fog": { "color": [0.1, 0.1, 0.1], "density": 0.02 } })", ""},
        {R"({ "fog": { "start": 5, "end": 30 }, "ambientLight": [0.1, 0.1, 0.2], "background": [0, 0, 0] })", ""},
        {R"({ "fog": { "density": 0.1, "end": 30 } })", "not both"},
        {R"({ "fog": { "start": 30, "end": 5 } })", "\"end\" must be beyond \"start\""},
        {R"({ "fog": { "colour": [1, 1, 1] } })", "unknown key \"colour\""},
        {R"({ "fog": { "density": -1 } })", "bad value for \"density\""},
        {R"({ "ambientLight": "dim" })", "\"ambientLight\" must be [r, g, b]"},
        {R"({ "keyLight": "Lights/Lamp" })", ""},
        {R"({ "keyLight": 3 })", "\"keyLight\" must be the scene path of a light"},
    };
    for (const Case& c : cases) {
        Environment e;
        std::string error = RenderScene::readEnvironment(parseJson(c.settings), e);
        // Accepted cases need an exact comparison: searching for an empty string succeeds in any
        // text, so find() would let every error pass.
        if (*c.error == 0) {
            EXPECT_EQ(error, "") << c.settings;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.settings << " gave " << error;
        }
    }
    Environment e;
    ASSERT_EQ(RenderScene::readEnvironment(parseJson(R"({ "fog": { "start": 5, "end": 30 } })"), e), "");
    // No mode is named in the settings; giving start and end is what selects linear fog.
    EXPECT_EQ(e.fog, FogMode::Linear);
    EXPECT_FLOAT_EQ(e.fogEnd, 30);
}
