#pragma once

#include "base/LString.h"

#include <QObject>
#include <memory>

class QTimer;
class TFormMain;

namespace platform {
class FileWatch;
}
namespace preview {
class PreviewServer;
}

// The window's live preview: the open project's site served on 127.0.0.1,
// made again whenever one of its files is saved; open pages reload.
class TLivePreview : public QObject {
    Q_OBJECT

public:
    explicit TLivePreview(TFormMain* main);
    ~TLivePreview() override;

    // Makes the project and serves it; false when there is no project.
    bool Start();
    void Stop();
    bool Running() const { return FServer != nullptr; }
    preview::PreviewServer* Server() const { return FServer.get(); }
    // The address of an output name (relative to the destination folder).
    LString UrlOf(const LString& output) const;

private:
    void Poll();

    TFormMain* FMain;
    std::unique_ptr<preview::PreviewServer> FServer;
    std::unique_ptr<platform::FileWatch> FWatch;
    QTimer* FTimer;
};
