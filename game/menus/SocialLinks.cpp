/*
 * Passes a profile address to the platform's link opener and then writes a log line. The three
 * public methods hold no logic of their own: they differ only in the address and the line they
 * give to openProfile. The addresses are fields registered in describe, so the methods read
 * whatever value the component holds at the call.
 */
#include "game/menus/SocialLinks.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Links.h"

using namespace sb;

namespace game {

void SocialLinks::describe(TypeBuilder<SocialLinks>& t) {
    t.heading("Cole os links aqui");
    t.field("youtubeURL", &SocialLinks::youtubeURL);
    t.field("tiktokURL", &SocialLinks::tiktokURL);
    t.field("instagramURL", &SocialLinks::instagramURL);
    t.method("OpenYoutube", &SocialLinks::OpenYoutube);
    t.method("OpenTiktok", &SocialLinks::OpenTiktok);
    t.method("OpenInstagram", &SocialLinks::OpenInstagram);
}

static ComponentType<SocialLinks> registration("SocialLinks");

void SocialLinks::OpenYoutube() { openProfile(youtubeURL, "Abrindo Youtube..."); }

void SocialLinks::OpenTiktok() { openProfile(tiktokURL, "Abrindo TikTok..."); }

void SocialLinks::OpenInstagram() { openProfile(instagramURL, "Abrindo Instagram..."); }

// The opener refuses (and logs) anything but a web address; the line is written either way.
void SocialLinks::openProfile(const std::string& url, const char* line) {
    platform::openLink(url);
    Log::info(line);
}

}  // namespace game
