/*
 * Checks that the menu's social links pass their address unchanged to the system's opener and
 * write a log line. The first test calls the component directly with ordinary and awkward
 * addresses; the second clicks the scene's button. LinkRecorder stands in for the opener and hands
 * back what it received.
 */
#include <gtest/gtest.h>

#include "game/menus/SocialLinks.h"
#include "tests/game/menus/MenuScene.h"
#include "tests/support/LinkRecorder.h"

using namespace sb;
using game::SocialLinks;
using game::test::MenuScene;

TEST(SocialLinks, EachLinkHandsItsExactAddressToTheOpenerAndLogsItsLine) {
    struct Case {
        // Pointers to members let one loop body call each method and overwrite the address field
        // that belongs to it.
        void (SocialLinks::*open)();
        std::string SocialLinks::*address;
        const char* line;
    } cases[] = {
        {&SocialLinks::OpenYoutube, &SocialLinks::youtubeURL, "Abrindo Youtube..."},
        {&SocialLinks::OpenTiktok, &SocialLinks::tiktokURL, "Abrindo TikTok..."},
        {&SocialLinks::OpenInstagram, &SocialLinks::instagramURL, "Abrindo Instagram..."},
    };
    MenuScene m;
    m.h->step(2);
    auto* links = m.h->get<SocialLinks>("Menu");
    test::LinkRecorder opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The scene's address, one no shell may read, an empty one and one that looks like an
        // option: the last two are refused by the opener, and the line is written every time.
        for (std::string address : {links->*c.address, std::string("https://example.com/a b;$(id)&'\"|`x`"),
                                    std::string(), std::string("--new-window")}) {
            SCOPED_TRACE(address);
            bool refused = address.empty() || address[0] == '-';
            // The list of addresses copied the scene's own value before this first overwrite, so
            // that value is still tested.
            links->*c.address = address;
            // Cleared on each pass, so the counts below belong to one opening.
            m.h->log().clear();
            (links->*c.open)();
            EXPECT_EQ(m.h->log().count(c.line), 1);
            ASSERT_FALSE(m.h->log().lines().empty());
            EXPECT_EQ(m.h->log().lines().back().text, c.line) << "written after opening";
            EXPECT_EQ(m.h->log().lines().back().level, LogLevel::Info);
            // A refusal adds one error, yet the info line must still come last.
            EXPECT_EQ(m.h->log().errorCount(), refused ? 1 : 0);
            if (refused) EXPECT_FALSE(opener.ran());
            else EXPECT_EQ(opener.take(), "1|" + address);
        }
    }
}

TEST(SocialLinks, TheMenusButtonOpensTheAddressTheSceneGives) {
    MenuScene m(R"({"int": {"HasChosenInitialLanguage": 1}})");
    m.h->step(2);
    test::LinkRecorder opener;
    m.h->play("0 click Canvas/Main/Youtube\n");
    m.h->step();
    EXPECT_EQ(opener.take(), "1|https://example.com/yt/menu-test");
    EXPECT_TRUE(m.h->log().contains("Abrindo Youtube..."));
}
