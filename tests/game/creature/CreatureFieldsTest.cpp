/*
 * Pins what a designer sees of the SmartEnemyAI component: each row below pairs a field with its
 * heading and its default, and the one test hands the whole table to the shared expectDesignerView
 * helper. It then checks on its own which components the type requires. No scene is loaded here,
 * so a changed default shows up apart from any behaviour.
 */
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::Json;
using sb::test::expectDesignerView;

TEST(CreatureFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // Headings that several rows share are named once here; those with a single row, such as
    // "Ataque", stand in the table itself.
    const char* parts = "Componentes";
    const char* sounds = "Sons do Monstro";
    const char* senses = "Perseguição e Sentidos";
    const char* roar = "Configurações de Rugido";
    const char* patrol = "Patrulha";
    // The state is given by its name, not its number. An unset reference is null, while the mask
    // and the waypoints default to an empty array, which Json treats as a different value from
    // null. Only roarChance carries a range, 0 to 1.
    expectDesignerView("SmartEnemyAI", {{"currentState", "", "Patrolling"},
                                        {"agent", parts, nullptr},
                                        {"animator", parts, nullptr},
                                        {"player", parts, nullptr},
                                        {"headPosition", parts, nullptr},
                                        {"obstacleMask", parts, Json::array()},
                                        {"playerBreath", "Mecânicas do Jogador", nullptr},
                                        {"patrolClip", sounds, nullptr},
                                        {"searchClip", sounds, nullptr},
                                        {"chaseClip", sounds, nullptr},
                                        {"roarClip", sounds, nullptr},
                                        {"attackClip", sounds, nullptr},
                                        {"attackDistance", "Ataque", 1.8},
                                        {"chaseSpeed", senses, 5.0},
                                        {"viewDistance", senses, 15.0},
                                        {"viewAngle", senses, 90.0},
                                        {"proximitySense", senses, 2.0},
                                        {"physicalCollisionDistance", senses, 0.8},
                                        {"roarChance", roar, 0.3, "", std::pair(0.0f, 1.0f)},
                                        {"roarDuration", roar, 2.0},
                                        {"waypoints", patrol, Json::array()},
                                        {"patrolSpeed", patrol, 2.0},
                                        {"waitTimeAtWaypoint", patrol, 3.0},
                                        {"searchDuration", "Procura", 5.0}});
    // The whole list is compared, so requiring a second component fails here too.
    EXPECT_EQ(sb::TypeRegistry::find("SmartEnemyAI")->required, std::vector<std::string>{"AudioSource"});
}
