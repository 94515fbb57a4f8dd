/*
 * Pins down what the menu components offer to scene data: their fields with heading and default
 * value, and the operations that a scene may call by name. Renaming a field, a heading or an
 * operation in the code fails here.
 */
#include <gtest/gtest.h>

#include "engine/data/TypeRegistry.h"
#include "tests/support/Registry.h"

using sb::test::expectDesignerView;

TEST(MenuFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // Each row holds a field's name, the heading it stands under and its default; nullptr means a
    // reference that is empty until the scene fills it.
    expectDesignerView("InitialLanguageSelector",
                       {{"languagePanel", "Grupos da UI", nullptr}, {"mainMenuPanel", "Grupos da UI", nullptr}});
    expectDesignerView("SettingsMenu", {{"mainMixer", "Áudio", nullptr},
                                        {"volumeSlider", "Áudio", nullptr},
                                        {"globalVolume", "Vídeo / Brilho", nullptr},
                                        {"brightnessSlider", "Vídeo / Brilho", nullptr},
                                        {"languageDropdown", "Idioma", nullptr}});
    expectDesignerView("ApplyGameSettings",
                       {{"globalVolume", "Referências da Cena", nullptr}, {"mainMixer", "Referências da Cena", nullptr}});
    // The default is an empty array, not null, so a list without entries is still a list.
    expectDesignerView("ChapterSelectMenu", {{"chapters", "Lista de Capítulos", sb::Json::array()}});
    const char* links = "Cole os links aqui";
    expectDesignerView("SocialLinks", {{"youtubeURL", links, "https://example.com/youtube/stillbreath"},
                                       {"tiktokURL", links, "https://example.com/tiktok/stillbreath"},
                                       {"instagramURL", links, "https://example.com/instagram/stillbreath"}});
    // Pairs a type with operations that must be found by name at run time; a missing one comes
    // back as null.
    struct Operations {
        const char* type;
        std::vector<const char*> names;
    } operations[] = {
        {"InitialLanguageSelector", {"SelectEnglish", "SelectPortuguese"}},
        {"SettingsMenu", {"SetBrightness", "SetVolume", "SetLanguage"}},
        {"SocialLinks", {"OpenYoutube", "OpenTiktok", "OpenInstagram"}},
    };
    for (auto& o : operations)
        for (const char* name : o.names) EXPECT_NE(sb::TypeRegistry::find(o.type)->method(name), nullptr) << name;
    // The chapter list binds its buttons itself: nothing of it is for a scene to call.
    EXPECT_EQ(sb::TypeRegistry::find("ChapterSelectMenu")->method("LoadLevel"), nullptr);
}
