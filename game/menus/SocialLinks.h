#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// The main menu's links to the game's profiles, opened in the system's browser.
class SocialLinks : public sb::Script {
public:
    std::string youtubeURL = "https://example.com/youtube/stillbreath";
    std::string tiktokURL = "https://example.com/tiktok/stillbreath";
    std::string instagramURL = "https://example.com/instagram/stillbreath";

    void OpenYoutube();
    void OpenTiktok();
    void OpenInstagram();

    static void describe(sb::TypeBuilder<SocialLinks>& t);

private:
    void openProfile(const std::string& url, const char* line);
};

}  // namespace game
