/*
 * Starts a child process through posix_spawn with a fresh signal state, and can leave the wait for
 * its exit to a detached thread.
 */
#include "shell/plugins/spawn.hpp"

#include "shell/render_environment.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace pravik::shell::plugins {

Result<pid_t> spawn_program(const std::string& program, const std::vector<std::string>& argv,
                            bool reap) {
  // The pointer arrays borrow the characters of `argv` and `environment`, so both must stay alive
  // and unchanged until the spawn call returns. Both arrays end in a null pointer, which marks
  // their length.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto environment = environment_for_programs();
  std::vector<char*> env;
  for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the two sets above are ignored and the child inherits the caller's signal
  // mask.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const bool search = program.find('/') == std::string::npos;
  const int error =
      search ? posix_spawnp(&pid, program.c_str(), nullptr, &attr, args.data(), env.data())
             : posix_spawn(&pid, program.c_str(), nullptr, &attr, args.data(), env.data());
  posix_spawnattr_destroy(&attr);
  if (error != 0) return fail("cannot start " + program + ": " + std::strerror(error));
  // Without `reap` the caller has to wait for the pid, or the exited child stays a zombie.
  if (reap) {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return pid;
}

}  // namespace pravik::shell::plugins
