#pragma once
#include <cstdint>
#include <string>

// The game's notices to the editor that started it. The editor names a Unix datagram
// socket in the environment variable below; each notice is one 12-byte datagram of
// little-endian 32-bit values: the kind (1 started, 0 ended), the value (1, or 0 when
// the start-up failed) and the game's process id. Without the variable, or when the
// socket is gone, nothing is sent.
constexpr const char* kEditorSocketVariable = "PELLICOR_EDITOR_SOCKET";
constexpr int32_t kEditorNoticeBytes = 12;

// True when a notice went out.
bool SendEditorNotice(int32_t kind, int32_t value);
// The socket path from the environment; empty when there is none.
std::string EditorSocketPath();
