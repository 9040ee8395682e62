#pragma once

// A session channel running a shell or a command with a pseudo-terminal, seen from the UI
// thread. Output arrives in batches of up to 64 KiB through queued signals; input and window
// changes are handed to the connection's I/O thread without waiting.

#include <QByteArray>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace mirun {

struct SshWorkerLink;

class SshChannel : public QObject {
    Q_OBJECT

public:
    SshChannel(std::shared_ptr<SshWorkerLink> link, quint64 id);
    // Closes the channel when it is still open.
    ~SshChannel() override;

    // Sends bytes to the channel's standard input.
    void write(QByteArray bytes);
    // A window-change request. The SSH library sends no pixel size, so the pixel arguments are
    // accepted for the caller's convenience only.
    void windowChange(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);
    void close();

    // Flow control: by default output counts as delivered once it is emitted. A paced listener
    // (a terminal that shows output a slice at a time) calls outputTaken() as it shows it, so
    // that output waiting in the listener's queue holds reading back too.
    void setPacedByListener(bool paced) { m_paced = paced; }
    void outputTaken(qint64 bytes);

    bool isDone() const { return m_done; }
    // The command's exit status once done, when the server reported one.
    std::optional<int> exitStatus() const { return m_exitStatus; }
    // Why the channel ended when its connection ended under it (lost, timed out, closed by the
    // server); null when it ended by itself or was closed here.
    std::exception_ptr failure() const { return m_failure; }

signals:
    void output(QByteArray bytes);
    void errorOutput(QByteArray bytes);
    // The channel ended (the command exited, the server closed it, close(), or the connection
    // ended). Emitted once.
    void done();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // Output that arrives before anyone listens (between opening a shell and wiring it to its
    // terminal) is kept here and handed over once a listener connects, in order.
    void flushPending();

    QByteArray m_pendingOutput;
    QByteArray m_pendingErrorOutput;
    bool m_flushScheduled = false;

    friend class SshConnection;
    void deliver(const QByteArray& bytes, bool isErrorStream);
    void end(int exitStatus, std::exception_ptr failure = nullptr);

    std::shared_ptr<SshWorkerLink> m_link;
    quint64 m_id;
    bool m_done = false;
    bool m_paced = false;
    qint64 m_unacknowledged = 0; // paced output emitted and not yet taken
    std::optional<int> m_exitStatus;
    std::exception_ptr m_failure;
};

} // namespace mirun
