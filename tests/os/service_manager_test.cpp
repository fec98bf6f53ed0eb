#include "os/service_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "os/console_session.h"
#include "os/process_identity.h"
#include "os/system_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

// The error of a result, none for a success (never reading the error of a success).
template <class T>
std::optional<ServiceError> error_of(const std::expected<T, ServiceError>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// Whether a signal sent to the process waits there, blocked.
bool signal_pending(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("ShdPnd:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
  }
  return false;
}

// A system folder of the test's own; the test runs where /tmp is a root-only tmpfs.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u) << "the registry tests run as root";
    ::chmod(dir_.path().c_str(), 0755);
    env_.set(kSystemFolderVariable, (dir_ / "system").string());
  }

  ServiceManager full() {
    auto manager = ServiceManager::open(ServiceAccess::Full);
    EXPECT_TRUE(manager) << manager.error().reason;
    return std::move(*manager);
  }

  ServiceHandle created(const std::string& mode, const std::string& name = "FakeService") {
    auto service = full().create_service(
        {.name = name, .display_name = "Fake", .description = "", .command = {FAKE_SERVICE, name, mode}});
    EXPECT_TRUE(service) << service.error();
    return std::move(*service);
  }

  static ServiceState wait_for_state(const ServiceHandle& service, ServiceState wanted) {
    for (int i = 0; i < 1000; ++i) {
      auto state = service.query_status();
      if (state && *state == wanted) return wanted;
      std::this_thread::sleep_for(10ms);
    }
    return service.query_status().value_or(ServiceState::StartPending);
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

TEST_F(Registry, ServicesThatAreNotThereAndNamesThatCannotBe) {
  auto query = ServiceManager::open(ServiceAccess::Query);
  ASSERT_TRUE(query);
  EXPECT_EQ(error_of(query->open_service("TavroHelper", ServiceAccess::Query)), kErrorServiceDoesNotExist);
  ServiceManager manager = full();
  EXPECT_EQ(error_of(manager.open_service("../x", ServiceAccess::Full)), kErrorServiceDoesNotExist);
  EXPECT_EQ(error_of(manager.create_service(
                {.name = "a/b", .display_name = "", .description = "", .command = {"/bin/true"}})),
            kErrorInvalidParameter);
  EXPECT_EQ(error_of(manager.create_service({.name = "Empty", .display_name = "", .description = "", .command = {}})),
            kErrorInvalidParameter);
}

TEST_F(Registry, CreateStartStopRemoveWithTheirErrorNumbers) {
  ServiceHandle service = created("polite");
  EXPECT_EQ(error_of(full().create_service(
                {.name = "FakeService", .display_name = "", .description = "", .command = {"/x"}})),
            kErrorServiceExists);
  EXPECT_EQ(service.query_status(), ServiceState::Stopped);
  EXPECT_EQ(error_of(service.stop()), kErrorServiceNotActive);

  ASSERT_TRUE(service.start());
  EXPECT_EQ(wait_for_state(service, ServiceState::Running), ServiceState::Running);
  EXPECT_EQ(error_of(service.start()), kErrorServiceAlreadyRunning);
  // Started apart: the service is not this process's child.
  auto record = service.read_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(::waitpid(record->pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  ASSERT_TRUE(service.stop());
  EXPECT_EQ(wait_for_state(service, ServiceState::Stopped), ServiceState::Stopped);
  EXPECT_EQ(error_of(service.stop()), kErrorServiceNotActive);
  EXPECT_TRUE(service.set_description("Something else"));
  EXPECT_EQ(service.read_record()->definition.description, "Something else");
  ASSERT_TRUE(service.remove());
  EXPECT_EQ(error_of(service.query_status()), kErrorServiceDoesNotExist);
  EXPECT_EQ(error_of(service.remove()), kErrorServiceDoesNotExist);
  EXPECT_EQ(error_of(full().open_service("FakeService", ServiceAccess::Query)), kErrorServiceDoesNotExist);
}

TEST_F(Registry, AnEndedServiceIsStoppedWhateverItLastReported) {
  ServiceHandle service = created("stubborn");
  ASSERT_TRUE(service.start());
  ASSERT_EQ(wait_for_state(service, ServiceState::Running), ServiceState::Running);
  ASSERT_TRUE(service.stop());
  auto record = service.read_record();
  ASSERT_TRUE(record);
  // The stop has reached it: it keeps the signal blocked.
  ASSERT_TRUE(testing::wait_until([&] { return signal_pending(record->pid, SIGTERM); }));
  EXPECT_EQ(service.query_status(), ServiceState::Running);  // it ignores the stop
  ASSERT_EQ(::kill(record->pid, SIGKILL), 0);
  // Dead or a zombie not yet reaped by whoever adopted it: stopped either way.
  EXPECT_EQ(wait_for_state(service, ServiceState::Stopped), ServiceState::Stopped);
  EXPECT_EQ(service.read_record()->reported, ServiceState::Running);
}

TEST_F(Registry, AProgramThatCannotStartFailsTheStart) {
  auto service = full().create_service(
      {.name = "Missing", .display_name = "", .description = "", .command = {"/nonexistent/service"}});
  ASSERT_TRUE(service);
  EXPECT_EQ(error_of(service->start()), kErrorFileNotFound);
  EXPECT_EQ(service->query_status(), ServiceState::Stopped);
}

TEST_F(Registry, OnlyAProcessTheRegistryStartedIsTheService) {
  created("polite");
  auto direct = ::fork();
  if (direct == 0) ::_exit(ServiceStatusReporter::connect("FakeService") ? 0 : 3);
  int status = 0;
  ::waitpid(direct, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(error_of(ServiceStatusReporter::connect("FakeService")), kErrorFailedServiceControllerConnect);
}

TEST_F(Registry, FullAccessNeedsRootAndARegistryOnlyRootCanChange) {
  created("polite");
  pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(99);
    auto full_access = ServiceManager::open(ServiceAccess::Full);
    auto query = ServiceManager::open(ServiceAccess::Query);
    bool reads = query && query->open_service("FakeService", ServiceAccess::Query) &&
                 !query->open_service("FakeService", ServiceAccess::Full);
    bool refused = !full_access && full_access.error().error == kErrorAccessDenied;
    refused = refused && full_access.error().reason.empty();
    ::_exit(refused && reads ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ::chmod((dir_ / "system").c_str(), 0777);
  for (ServiceAccess access : {ServiceAccess::Query, ServiceAccess::Full}) {
    auto refused = ServiceManager::open(access);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, kErrorAccessDenied);
    EXPECT_EQ(refused.error().reason, (dir_ / "system").string() + " can be changed by other users");
  }
}

}  // namespace
}  // namespace tavro::os
