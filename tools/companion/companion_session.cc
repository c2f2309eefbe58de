#include "tools/companion/companion_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pwd.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/companion_wire.h"
#include "host/companion_transport.h"
#include "host/host_command.h"
#include "host/process.h"
#include "tools/companion/companion_home.h"
#include "tools/companion/companion_store.h"
#include "tools/companion/handover_plan.h"

namespace quon {

namespace {

// A signal handler can reach the loop only through these: the write end of a pipe that the loop
// polls, and the first terminating signal that came.
int signal_pipe_write = -1;
volatile sig_atomic_t termination_signal = 0;

void on_signal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  // The terminal's Ctrl+C is never the companion's: the system reads it as a key, and a tool
  // that the system runs has the terminal's foreground while it runs. Only one sent to the
  // companion ends the session.
  bool from_terminal = signal_number == SIGINT && info != nullptr && info->si_code == SI_KERNEL;
  if (signal_number != SIGCHLD && !from_terminal && termination_signal == 0) {
    termination_signal = signal_number;
  }
  char byte = static_cast<char>(signal_number);
  ssize_t ignored = write(signal_pipe_write, &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

constexpr int kCaughtSignals[] = {SIGCHLD, SIGTERM, SIGHUP, SIGINT};

void catch_signals(bool on) {
  struct sigaction action {};
  if (on) {
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
  } else {
    action.sa_handler = SIG_DFL;
  }
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCaughtSignals) sigaction(signal_number, &action, nullptr);
}

// The handler's first nine bytes: a short jump over the tag (the machine's own handler starts
// so), then the tag the system looks for.
HandlerHead companion_head() {
  HandlerHead head{0xEB, 0x07};
  std::string tag = kCompanionTag;
  for (size_t k = 0; k < tag.size() && k + 2 < head.size(); ++k) {
    head[k + 2] = static_cast<uint8_t>(tag[k]);
  }
  return head;
}

pid_t start_system(const SessionSettings& settings) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(settings.system_path.c_str()));
  for (const std::string& argument : settings.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    execv(settings.system_path.c_str(), argv.data());
    const char* reason = std::strerror(errno);
    const char* parts[] = {"quon: cannot start ", settings.system_path.c_str(), ": ", reason, "\n"};
    for (const char* part : parts) {
      ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
      (void)ignored;
    }
    _exit(127);
  }
  return child;
}

// Serves the system's calls until it ends; its wait status, or -1 when it could not be started.
int serve_system_run(const SessionSettings& settings, int listen_fd, int signal_pipe_read,
                     CompanionStore& store) {
  pid_t system = start_system(settings);
  if (system < 0) return -1;
  HandlerHead head = companion_head();
  bool signal_passed_on = false;
  for (;;) {
    int status = 0;
    if (waitpid(system, &status, WNOHANG) == system) return status;
    if (termination_signal != 0 && !signal_passed_on) {
      kill(system, SIGTERM);
      signal_passed_on = true;
    }
    pollfd watched[2] = {{signal_pipe_read, POLLIN, 0}, {listen_fd, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[0].revents & POLLIN) {
      char drained[64];
      while (read(signal_pipe_read, drained, sizeof drained) > 0) {
      }
    }
    if (watched[1].revents & POLLIN) {
      serve_connection(listen_fd, head,
                       [&](uint8_t function, std::string_view request, std::string& answer) {
                         answer_service(store, function, request, answer);
                       });
    }
  }
}

int exit_status_of(int wait_status) {
  if (wait_status < 0) return 1;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

// What the shipped quon.cfg names through environment references, so that a machine without an
// EDITOR or a SHELL setting still starts: Debian's editor alternative and the user's login shell.
void set_default_environment() {
  const char* editor = std::getenv("EDITOR");
  if (editor == nullptr || *editor == '\0') {
    const char* visual = std::getenv("VISUAL");
    bool has_visual = visual != nullptr && *visual != '\0';
    setenv("EDITOR",
           has_visual                             ? visual
           : access("/usr/bin/editor", X_OK) == 0 ? "editor"
                                                  : "vi",
           1);
  }
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') {
    const passwd* user = getpwuid(getuid());
    setenv("SHELL", user != nullptr && user->pw_shell[0] != '\0' ? user->pw_shell : "/bin/sh", 1);
  }
}

bool handed_over(int wait_status, const CompanionStore& store) {
  return store.command_given && wait_status >= 0 && WIFEXITED(wait_status) &&
         WEXITSTATUS(wait_status) == 0;
}

}  // namespace

int run_session(const SessionSettings& settings, const DosMachine& machine) {
  std::string directory;
  if (int error = make_private_directory(directory); error != 0) {
    std::fprintf(stderr, "quon: cannot make a private socket directory: %s\n",
                 std::strerror(error));
    return 1;
  }
  std::string socket_path = directory + "/" + std::to_string(settings.vector);
  // Other vectors already published stay as they are, as other residents' vectors would.
  VectorTable table = parse_vector_table(std::getenv(kVectorsVariable));
  table[settings.vector] = socket_path;
  setenv(kVectorsVariable, format_vector_table(table).c_str(), 1);
  setenv("QUON_HOME", settings.home.c_str(), 1);
  setenv(kCompanionPathVariable, settings.program_path.c_str(), 1);
  // The merge's work files go to a directory of this session that nobody else can reach.
  std::string work_directory = directory + "/work";
  if (mkdir(work_directory.c_str(), 0700) == 0) setenv("QUON_WORK", work_directory.c_str(), 1);
  set_default_environment();

  int signal_pipe[2];
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "quon: cannot set up: %s\n", std::strerror(errno));
    rmdir(work_directory.c_str());
    rmdir(directory.c_str());
    return 1;
  }
  signal_pipe_write = signal_pipe[1];
  catch_signals(true);

  CompanionStore store;
  store.home_text = home_text_for_system(machine, settings.home);
  int result = 1;
  for (;;) {
    // The socket exists only while the system runs: a system started by hand from inside a
    // handed-over command finds no companion at once instead of waiting for one that is busy.
    int listen_fd = listen_on_socket(socket_path);
    if (listen_fd < 0) {
      std::fprintf(stderr, "quon: cannot listen on %s: %s\n", socket_path.c_str(),
                   std::strerror(errno));
      break;
    }
    start_new_run(store);
    int status = serve_system_run(settings, listen_fd, signal_pipe[0], store);
    close(listen_fd);
    unlink(socket_path.c_str());
    if (termination_signal != 0) break;
    if (!handed_over(status, store)) {
      result = exit_status_of(status);
      break;
    }
    HandoverPlan plan = plan_handover(machine, store);
    for (const std::string& command_line : plan.command_lines) {
      run_host_command(command_line, plan.host_directory);
      if (termination_signal != 0) break;
    }
    if (termination_signal != 0) break;
  }

  std::error_code ignored;
  std::filesystem::remove_all(work_directory, ignored);
  rmdir(directory.c_str());
  catch_signals(false);
  close(signal_pipe[0]);
  close(signal_pipe[1]);
  signal_pipe_write = -1;
  if (termination_signal != 0) {
    int signal_number = termination_signal;
    raise(signal_number);
    return 128 + signal_number;
  }
  return result;
}

}  // namespace quon
