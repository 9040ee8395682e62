#pragma once

// How an SftpClient on the UI thread reaches its SftpEngine on the thread that owns the
// transport (the connection's I/O thread, or the test's own thread over a pipe).

#include <functional>

namespace mirun {

class SftpEngine;

class SftpEngineLink {
public:
    virtual ~SftpEngineLink() = default;

    // Runs the function on the engine's thread, with the engine or with nullptr once the engine
    // is gone. False when the function will never run.
    virtual bool post(std::function<void(SftpEngine*)> function) = 0;
    // Ends the SFTP session; the engine fails what is still awaited.
    virtual void close() = 0;
};

} // namespace mirun
