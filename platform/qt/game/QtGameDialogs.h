#pragma once
#include "app/GamePlatform.h"

#include <cstdint>
#include <string>

class cWindowRegistry;
class PlayScene;
class cOptionData;

// The string the name-entry dialog edits: the option record's registered name while the
// options scene runs (game mode 5), else the running play scene's ranking name, else none.
std::string* NameEntryBinding(int32_t gameMode, cOptionData& options, PlayScene* play);

// A display the dialogs can be shown on and answered (not an off-screen toolkit platform).
bool DialogDisplayAvailable();

// The game's start and name-entry dialogs on the toolkit. The toolkit's application
// object is made on first use, on the window thread.
class cQtGameDialogs : public IGameDialogs {
public:
    explicit cQtGameDialogs(cWindowRegistry* registry) : m_pRegistry(registry) {}
    ~cQtGameDialogs() override;
    cQtGameDialogs(const cQtGameDialogs&) = delete;
    cQtGameDialogs& operator=(const cQtGameDialogs&) = delete;

    int RunStartDialog(BootSettings& settings, const std::string& sjisTitle) override;
    int RunNameEntry() override;

private:
    bool EnsureToolkit();

    cWindowRegistry* m_pRegistry;
    bool m_bOwnApp = false;
};
