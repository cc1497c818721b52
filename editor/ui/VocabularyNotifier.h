#pragma once

#include "base/LString.h"
#include "editor/Vocabulary.h"

#include <QObject>
#include <functional>

// Brings the vocabulary loader's notices to the GUI thread. It installs the
// loader's notifier, which only posts the notice to this object and
// returns; here a finished load emits VocabularyLoaded and a failed one is
// shown. Spelling passes keep asking for the vocabulary, so a failure is
// shown once until a load succeeds or the failure changes. Destroying it ends the vocabulary
// (VocShutdown): make it live as long as the window that shows the editors.
class TVocabularyNotifier : public QObject {
    Q_OBJECT

public:
    explicit TVocabularyNotifier(QObject* parent = nullptr);
    ~TVocabularyNotifier() override;

    // How a failed load is told to the user (default: an error box through
    // the user interface).
    std::function<void(const LString& text)> ShowError;

signals:
    // On the GUI thread after a list was published: every HTML editor
    // should rebuild its highlighting, which checks the spelling again.
    void VocabularyLoaded();

private:
    void Handle(const VocNotice& notice);

    LString FShownFailure;
};
