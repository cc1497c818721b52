#pragma once

#include "base/LString.h"

#include <QObject>
#include <functional>

class QLocalServer;

// One running copy per user and ProgramTitle: the first copy listens on a
// local socket in the user's runtime folder; a later copy hands it a file
// ("OPEN folder file") and waits for ACCEPTED or REFUSED.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's name for this user and title.
    static QString ServerName();
    // True when a running copy took the file (a full program path).
    static bool HandOver(const LString& fullPath, int timeoutMs = 3000);
    // Starts listening; false when another copy already does. `open` opens a
    // handed-over file and tells whether it was accepted.
    bool Listen(std::function<bool(const LString& path)> open);
    bool IsListening() const;

private:
    QLocalServer* FServer;
    std::function<bool(const LString& path)> FOpen;
};
