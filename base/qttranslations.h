#pragma once

class QCoreApplication;

// Qt's own texts (context menus, dialog buttons, --help headings) in the
// system's language when Qt has a translation for it, otherwise in Portuguese,
// the language of the program's own texts.
void installQtTranslations(QCoreApplication &application);
