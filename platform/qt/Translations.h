#pragma once

// Qt's own texts (the message boxes' standard buttons, the file dialogs) in Japanese:
// "qtbase_ja" from Qt's translations folder, installed on the running application once;
// the default locale (numbers, sizes, dates and file types in the file lists) Japanese.
// False when there is no application or the translation is not installed.
bool InstallQtTranslations();
