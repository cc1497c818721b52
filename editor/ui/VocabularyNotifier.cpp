#include "editor/ui/VocabularyNotifier.h"

#include "common/UiHost.h"

#include <QMetaObject>

TVocabularyNotifier::TVocabularyNotifier(QObject* parent) : QObject(parent) {
    ShowError = [](const LString& text) {
        UserInterface().ShowMessage(UiHost::BoxKind::Error, text);
    };
    // Runs on the loader thread: post, never wait for the GUI thread. The
    // destructor joins the loader first, so `this` outlives every post.
    SetVocNotifier([this](const VocNotice& notice) {
        QMetaObject::invokeMethod(
            this, [this, notice] { Handle(notice); }, Qt::QueuedConnection);
    });
}

TVocabularyNotifier::~TVocabularyNotifier() {
    VocShutdown();
}

void TVocabularyNotifier::Handle(const VocNotice& notice) {
    if (notice.kind == VocNotice::Kind::Loaded) {
        FShownFailure.Clear();
        emit VocabularyLoaded();
        return;
    }
    if (notice.message == FShownFailure)
        return;
    FShownFailure = notice.message;
    if (ShowError)
        ShowError(VocLoadFailedText(notice));
}
