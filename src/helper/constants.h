#pragma once
// The helper's names, times and sizes, each named once.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tavro::helper {

using namespace std::chrono_literals;

// The service and its installed copy.
inline constexpr const char* kServiceName = "TavroHelper";
inline constexpr const char* kServiceDisplayName = "TAVRO helper (admin screens)";
inline constexpr const char* kServiceDescription =
    "Lets TAVRO partners see and click admin (UAC) prompts and the lock screen.";
inline constexpr const char* kProgramFolderName = "TAVRO";
inline constexpr const char* kInstalledCopyName = "TAVRO.exe";
inline constexpr const char* kDefaultProgramFiles = "/opt";
inline constexpr const char* kProgramFilesVariable = "ProgramFiles";

// The helper switches.
inline constexpr const char* kServiceSwitch = "--service";
inline constexpr const char* kDesktopAgentSwitch = "--desktop-agent";
inline constexpr const char* kInstallSwitch = "--install-helper";
inline constexpr const char* kUninstallSwitch = "--uninstall-helper";

// Stopping the service for an install or a removal.
inline constexpr auto kStopPollInterval = 200ms;
inline constexpr auto kStopWaitSeconds = 15s;
inline constexpr auto kStopSettle = 500ms;

// An elevated helper action is given up after this.
inline constexpr auto kElevatedActionWait = 120s;

// The service loop.
inline constexpr auto kServiceTurnInterval = 500ms;
inline constexpr auto kAgentRelaunchInterval = 3s;
// The service names itself to each agent it starts, so that an agent whose service ended
// before the agent could tie its life to it ends too.
inline constexpr const char* kServiceProcessVariable = "TAVRO_SERVICE_PROCESS";

// The agent's pipes: a socket a session in the system folder, and the "first instance" lock.
inline constexpr const char* kPipeFolder = "pipes";
inline constexpr const char* kPipePrefix = "TAVRO-desktop-";
inline constexpr const char* kPipeLockSuffix = ".lock";
inline constexpr int kPipeSendBufferBytes = 1 << 20;
// How long ending an agent that outlived its service may take.
inline constexpr auto kLeftoverAgentEndWait = 2s;
// The desktop agent's own files (its merged display cookies).
inline constexpr const char* kAgentFolder = "agent";
// The most of a console user's cookie file that the agent reads; a bigger one is refused.
inline constexpr std::size_t kMaxCookieFileBytes = 64 * 1024;

// The log of the root-only modes.
inline constexpr const char* kRootLogFolder = "log";
// Serialises installs and removals.
inline constexpr const char* kInstallLockFile = "install.lock";

// Pipe protocol.
inline constexpr std::uint8_t kVerdictAccepted = 1;
inline constexpr std::uint8_t kVerdictRefused = 0;
inline constexpr std::uint8_t kCaptureRequestTag = 1;
inline constexpr std::uint8_t kInputRequestTag = 2;
inline constexpr std::uint8_t kCaptureReplyNoFrame = 0;
inline constexpr std::uint8_t kCaptureReplyFrame = 1;
inline constexpr std::size_t kCaptureRequestBytes = 9;
inline constexpr std::size_t kInputRequestBytes = 10;
inline constexpr std::size_t kInputPayloadBytes = 8;
inline constexpr std::size_t kCaptureReplyHeaderBytes = 9;
inline constexpr std::uint32_t kCaptureBoundMin = 16;
inline constexpr std::uint32_t kCaptureBoundMax = 8192;
inline constexpr std::uint32_t kCaptureReplySideMax = 8192;
inline constexpr std::uint8_t kInputKindPointerMove = 0;
inline constexpr std::uint8_t kInputKindButton = 1;
inline constexpr std::uint8_t kInputKindWheel = 2;
inline constexpr std::uint8_t kInputKindKey = 3;

// How long a client waits for the agent's verdict, for a reply, or for a request to leave.
inline constexpr auto kAgentReplyTimeout = 2s;

}  // namespace tavro::helper
