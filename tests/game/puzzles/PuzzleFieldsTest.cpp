// What the designer sees of the puzzles and doors: each component's fields in declared order,
// under their headings, with their defaults and tooltips; what is set by code stays hidden.
#include <gtest/gtest.h>

#include "tests/support/Registry.h"

using sb::test::expectDesignerView;
using sb::Json;

// Each row gives a field's name, its heading, its default and, where there is one, its tooltip.
// The rows follow the declared order, so moving a field in its component means moving its row, and
// the Portuguese texts must match to the letter.
TEST(PuzzleFields, DesignerSeesFieldsDefaultsAndHeadings) {
    // Headings shared by several rows are named once, so that rows of one group cannot drift apart
    // in spelling.
    const char* ui = "Referências de UI";
    const char* objects = "Objetos 3D";
    const char* audio = "Áudio (Novo)";
    // The password is text while maxDigits is a number, and the default password has exactly as
    // many digits as maxDigits lets in. Panels, objects and sounds start as null references for
    // the designer to fill.
    expectDesignerView(
        "KeypadPuzzle",
        {{"safeID", "Configuração de Salvamento", "Oywis_Efhdtzhmf"},
         {"password", "Configuração da Senha", "8067"},
         {"maxDigits", "Configuração da Senha", 4},
         {"displayNumbers", ui, nullptr},
         {"keypadPanel", ui, nullptr},
         {"statusText", ui, nullptr},
         {"safeDoorObject", objects, nullptr, "Arraste a PORTA do cofre aqui (o que vai sumir)."},
         {"safeInteractableObject", objects, nullptr, "Arraste o CORPO do cofre aqui (o objeto que tem o script SafeObject)."},
         {"keyPressSound", audio, nullptr, "O som de 'bip' ao apertar qualquer tecla"},
         {"successSound", audio, nullptr, "Som quando a senha está CORRETA (Ex: Ding, Trava abrindo)"},
         {"errorSound", audio, nullptr, "Som quando a senha está ERRADA (Ex: Buzzer, Erro)"}});
    expectDesignerView("SafeObject", {{"keypadPanelUI", "Conexão com a UI", nullptr}});

    // The default offset is a vector of 3 along Y, so an untouched door goes up. Its isOpen flag,
    // which the vault tests read as registered state, has no row because the designer does not set
    // it.
    expectDesignerView("FinalVaultDoor",
                       {{"doorModel", "Configuração Visual", nullptr},
                        {"statusLight", "Configuração Visual", nullptr},
                        {"moveOffset", "Movimento", Json::array({0.0, 3.0, 0.0}),
                         "Para onde a porta vai? (Ex: Y=3 para subir, X=2 para deslizar)"},
                        {"animationSpeed", "Movimento", 1.0}});

    const char* cutscene = "Feedback Visual (Cutscene)";
    // Both lists start empty, which is a working set-up: slots not listed are added by the
    // controller, and an empty combination asks just for every handle to be in, however the levers
    // stand. The 3.5 s of cutsceneDuration count from the door's opening, after the half-second
    // wait.
    expectDesignerView(
        "LeverPuzzleController",
        {{"doorToOpen", "Configuração da Porta", nullptr, "Arraste a porta (FinalVaultDoor) que vai abrir aqui."},
         {"correctCombination", "Senha Correta (True = Cima, False = Baixo)", Json::array()},
         {"connectedLevers", "Conexão das Alavancas", Json::array(), "Arraste as alavancas aqui na ordem visual (Esquerda -> Direita)"},
         {"cutsceneCamera", cutscene, nullptr, "A câmera que mostrará a porta abrindo (deve começar desativada)."},
         {"cutsceneDuration", cutscene, 3.5, "Tempo que a câmera ficará focada na porta."},
         {"successSound", cutscene, nullptr, "Som de sucesso ao acertar a senha (opcional)."},
         {"playerObject", "Referências do Jogador (Para travar movimento)", nullptr, "Arraste o objeto principal do Jogador aqui."}});
    // The item name is compared exactly, so a blank or a change of case in it makes the slot
    // refuse the handle. By default a slot is empty but already standing up, and its handle turns
    // between -45 when up and 45 when down.
    expectDesignerView(
        "LeverSlot",
        {{"requiredItemName", "Configuração", "Alavanca", "Nome do item da alavanca no inventário (ex: 'Alavanca Enferrujada')"},
         {"controller", "Referências", nullptr},
         {"handleObject", "Referências", nullptr, "O objeto 3D da alavanca (o cabo que mexe). Arraste aqui."},
         {"hasHandle", "Estado Inicial", false},
         {"isUp", "Estado Inicial", true},
         {"angleUp", "Animação (Rotação)", -45.0},
         {"angleDown", "Animação (Rotação)", 45.0}});

    // The card is named by its text in the inventory, as the lever's handle is, and the default
    // must equal the name of the item that is given out.
    expectDesignerView("CardSlot",
                       {{"requiredCardName", "Configuração", "Cartão Acesso 1", "Nome do item no inventário (ex: 'Cartão A')"},
                        {"visualCardOnTable", "Configuração", nullptr, "O objeto 3D do cartão na mesa (começa invisível)"},
                        {"puzzleController", "Conexão", nullptr}});
    // The count is a field of its own, with a default of 3, and is not taken from a list of slots.
    expectDesignerView("FinalPuzzleController",
                       {{"finalDoor", "Configuração", nullptr, "Arraste aqui a Porta Final do script FinalVaultDoor"},
                        {"totalCardsNeeded", "Configuração", 3}});

    // SlidingDoorTest counts frames from these defaults: 3 m at 2 m/s is a rise of 1.5 s, begun
    // without a delay, and the descent waits 1 s. Changing a default here changes the times
    // expected there.
    expectDesignerView("SlidingDoor",
                       {{"doorModel", "1. Objeto da Porta", nullptr},
                        {"moveHeight", "2. Configurações", 3.0},
                        {"moveSpeed", "2. Configurações", 2.0},
                        {"openDelay", "2. Configurações", 0.0},
                        {"closeDelay", "2. Configurações", 1.0},
                        {"isLocked", "3. Sistema de Trava", false},
                        {"statusLight", "3. Sistema de Trava", nullptr},
                        {"openSound", "4. Áudio (Novo)", nullptr},
                        {"closeSound", "4. Áudio (Novo)", nullptr},
                        {"closeImpactSound", "4. Áudio (Novo)", nullptr}});

    // Set by the lever puzzle when it is solved: public, hidden from the designer.
    const sb::FieldInfo* locked = sb::TypeRegistry::find("LeverSlot")->field("isLocked");
    // Ends the test if the field is no longer registered, since the next line reads through the
    // pointer.
    ASSERT_NE(locked, nullptr);
    // Hidden is a flag on a field that stays registered, so it can still be found by name although
    // the designer does not see it.
    EXPECT_TRUE(locked->hidden);
    // The keypad and the door play through an audio source of their own object.
    for (const char* type : {"KeypadPuzzle", "SlidingDoor"})
        EXPECT_EQ(sb::TypeRegistry::find(type)->required, std::vector<std::string>{"AudioSource"}) << type;
    // This controller adds an audio source itself when its object has none, so it has no need to
    // demand one.
    EXPECT_TRUE(sb::TypeRegistry::find("LeverPuzzleController")->required.empty());
    // The scene's buttons and events reach these.
    for (auto [type, op] : {std::pair{"KeypadPuzzle", "AddDigit"}, {"KeypadPuzzle", "CheckPassword"},
                            {"KeypadPuzzle", "ClearInput"}, {"KeypadPuzzle", "ClosePanel"}, {"SlidingDoor", "UnlockDoor"}})
        EXPECT_NE(sb::TypeRegistry::find(type)->method(op), nullptr) << type << "." << op;
}
