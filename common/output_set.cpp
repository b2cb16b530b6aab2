#include "common/output_set.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "common/output_file.hpp"

namespace orvelle {

namespace {

// The temporary names of the set being written, for the signal handler. A signal handler can
// reach nothing else: this is the one piece of process-wide state, set while a set exists.
std::atomic<const std::vector<std::string>*> g_pending_temporaries{nullptr};

extern "C" void remove_temporaries_and_stop(int signal_number) {
  if (const std::vector<std::string>* names = g_pending_temporaries.load()) {
    for (const std::string& name : *names) ::unlink(name.c_str());
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// "<name>.<pid>.tmp" or "<name>.<pid>-<n>.tmp": the pid of the process that wrote it, else 0.
long writer_of(const std::string& entry, const std::string& name) {
  if (entry.size() <= name.size() + 5 || entry.compare(0, name.size() + 1, name + ".") != 0) return 0;
  if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) return 0;
  const std::string middle = entry.substr(name.size() + 1, entry.size() - name.size() - 5);
  std::size_t digits = 0;
  while (digits < middle.size() && middle[digits] >= '0' && middle[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9) return 0;
  if (digits < middle.size()) {
    if (middle[digits] != '-' || digits + 1 == middle.size()) return 0;
    for (std::size_t i = digits + 1; i < middle.size(); ++i) {
      if (middle[i] < '0' || middle[i] > '9') return 0;
    }
  }
  return std::stol(middle.substr(0, digits));
}

// Removes the temporary files of these outputs that a process no longer running left behind.
void remove_stale_temporaries(const std::vector<std::string>& paths) {
  std::set<std::filesystem::path> folders;
  std::set<std::pair<std::filesystem::path, std::string>> outputs;
  for (const std::string& path : paths) {
    const std::filesystem::path p(path);
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    folders.insert(folder);
    outputs.insert({folder, p.filename().string()});
  }
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) continue;
    for (const auto& entry : entries) {
      const std::string entry_name = entry.path().filename().string();
      if (entry_name.size() < 5 || entry_name.compare(entry_name.size() - 4, 4, ".tmp") != 0) continue;
      // The output name is the entry's name up to its second-last dot.
      const std::size_t last = entry_name.rfind('.', entry_name.size() - 5);
      if (last == std::string::npos) continue;
      const std::string name = entry_name.substr(0, last);
      if (outputs.count({folder, name}) == 0) continue;
      const long pid = writer_of(entry_name, name);
      if (pid == 0) continue;
      if (pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
        std::filesystem::remove(entry.path(), error);
      }
    }
  }
}

struct sigaction install(int signal_number) {
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_stop;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ::sigaction(signal_number, &action, &previous);
  return previous;
}

}  // namespace

std::string temporary_output_name(const std::string& path, long pid) {
  return path + "." + std::to_string(pid) + ".tmp";
}

OutputSet::OutputSet(std::vector<std::string> paths)
    : paths_(std::move(paths)), written_(paths_.size(), false) {
  remove_stale_temporaries(paths_);
  for (const std::string& path : paths_) temporaries_.push_back(temporary_output_name(path, ::getpid()));
  g_pending_temporaries.store(&temporaries_);
  install(SIGINT);
  install(SIGTERM);
}

OutputSet::~OutputSet() {
  for (std::size_t k = renamed_; k < paths_.size(); ++k) {
    if (written_[k]) ::unlink(temporaries_[k].c_str());
  }
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  g_pending_temporaries.store(nullptr);
}

bool OutputSet::write(std::size_t k, std::string_view content, bool durable, std::string& error) {
  const std::string& path = paths_[k];
  if (path.empty()) return write_failure(error, "(no name)", ENOENT);
  const std::string& temporary = temporaries_[k];
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return write_failure(error, path, errno);
  written_[k] = true;
  if (!write_all_to(fd, content, durable)) {
    const int code = errno;
    ::close(fd);
    return write_failure(error, path, code);
  }
  if (::close(fd) != 0) return write_failure(error, path, errno);
  return true;
}

bool OutputSet::commit(std::string& error) {
  // A folder in the place of an output is the one failure of a rename that can be seen before
  // any file is renamed: then none is.
  for (std::size_t k = renamed_; k < paths_.size(); ++k) {
    std::error_code ignored;
    if (written_[k] && std::filesystem::is_directory(paths_[k], ignored)) return write_failure(error, paths_[k], EISDIR);
  }
  for (; renamed_ < paths_.size(); ++renamed_) {
    if (!written_[renamed_]) continue;
    if (std::rename(temporaries_[renamed_].c_str(), paths_[renamed_].c_str()) != 0) {
      return write_failure(error, paths_[renamed_], errno);
    }
  }
  return true;
}

}  // namespace orvelle
