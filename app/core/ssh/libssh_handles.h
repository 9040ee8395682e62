#pragma once

// Owning handles for the SSH library's objects, freed with the library's own functions. A
// channel belongs to its session: every channel handle must be released before the session's.

#include <memory>

struct ssh_session_struct;
struct ssh_channel_struct;
struct ssh_key_struct;

namespace mirun {

struct SessionDeleter {
    void operator()(ssh_session_struct* session) const;
};
struct ChannelDeleter {
    void operator()(ssh_channel_struct* channel) const;
};
struct KeyDeleter {
    void operator()(ssh_key_struct* key) const;
};
struct PublicKeyHashDeleter {
    void operator()(unsigned char* hash) const;
};

using SessionHandle = std::unique_ptr<ssh_session_struct, SessionDeleter>;
using ChannelHandle = std::unique_ptr<ssh_channel_struct, ChannelDeleter>;
using KeyHandle = std::unique_ptr<ssh_key_struct, KeyDeleter>;
using PublicKeyHash = std::unique_ptr<unsigned char, PublicKeyHashDeleter>;

} // namespace mirun
