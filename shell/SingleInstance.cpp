/*
 * Hands a file path from a newly started copy of the program to the one already running for the
 * same user and title. Both sides derive the same socket name; the sender writes one line and
 * blocks for a one-line answer, while the listener works from Qt signals and so needs a running
 * event loop. Each end compares the peer's user with its own before a path is sent or read.
 */
#include "shell/SingleInstance.h"

#include "common/Config.h"
#include "editor/ui/QtText.h"
#include "platform/PeerCredentials.h"
#include "project/DocumentRules.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

namespace {

QByteArray Bytes(const LString& text) {
    return QByteArray(text.Data(), text.Length());
}

// A handed-over line is short; anything longer is not ours.
constexpr qint64 MaxMessage = 4096;

} // namespace

// The access option takes effect when the server starts listening, so it is set here, ahead of
// Listen.
SingleInstance::SingleInstance(QObject* parent) : QObject(parent), FServer(new QLocalServer(this)) {
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString title = ToQString(ProgramTitle());
    // Anything but letters, digits and dots becomes a dash, so a slash in the title cannot add a
    // folder level: "My App 2.0" gives "My-App-2.0".
    for (QChar& c : title)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('-');
    // The user id keeps users apart when the folder is the shared temporary one.
    return folder + QStringLiteral("/") + title + QStringLiteral("-") +
           QString::number(::getuid()) + QStringLiteral(".socket");
}

// The timeout applies to each wait separately, so the whole exchange can take longer than
// timeoutMs. False covers both "no copy answered" and "the copy refused".
bool SingleInstance::HandOver(const LString& fullPath, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a copy run by this user gets the file's name.
    if (!platform::PeerIsSameUser(static_cast<int>(socket.socketDescriptor())))
        return false;
    socket.write(Bytes(HandOverMessage(fullPath)));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces, so it is gathered up to the newline, within MaxMessage
    // bytes.
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
        if (answer.size() > MaxMessage)
            return false;
    }
    return answer.startsWith("ACCEPTED");
}

bool SingleInstance::Listen(std::function<bool(const LString& path)> open) {
    FOpen = std::move(open);
    const QString name = ServerName();
    {
        // A running copy answers; a socket file left by a copy that died
        // does not and is removed.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
    }
    // removeServer would also delete the socket file of a live copy, which is why the probe has to
    // come first.
    if (!FServer->listen(name)) {
        QLocalServer::removeServer(name);
        if (!FServer->listen(name))
            return false;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Files are opened for this user only.
            if (!platform::PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
                socket->abort();
                continue;
            }
            socket->setProperty("pending", QByteArray());
            // A line can be split over several readyRead signals. The part received so far is kept
            // on the socket itself, so connections do not mix.
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                QByteArray data = socket->property("pending").toByteArray() + socket->readAll();
                if (data.size() > MaxMessage) {
                    socket->abort();
                    return;
                }
                socket->setProperty("pending", data);
                if (!data.contains('\n'))
                    return;
                LString path;
                // The view passed on includes the newline. FOpen runs only after a successful
                // parse, and an empty FOpen means refusal.
                const bool parsed = ParseHandOverMessage(
                    std::string_view(data.constData(), data.indexOf('\n') + 1), path);
                const bool accepted = parsed && FOpen && FOpen(path);
                socket->write(accepted ? "ACCEPTED\n" : "REFUSED\n");
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::IsListening() const {
    return FServer->isListening();
}
