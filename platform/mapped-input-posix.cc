#include "platform/mapped-input-posix.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace varnel {

namespace {

// The mappings the SIGBUS handler may mend. A run maps two files at most,
// and a tool that runs several at once takes a slot with Used, so two
// threads never share one; the handler can only use what lives outside any
// object.
struct Mapping {
  std::atomic<bool> Used{false};
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};
  std::atomic<bool> Changed{false};
};
constexpr int kMappings = 4;
Mapping g_mappings[kMappings];
std::atomic<bool> g_handler_installed{false};

void OnBusError(int signal_number, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Mapping& mapping : g_mappings) {
    if (address >= mapping.Begin.load() && address < mapping.End.load()) {
      // The file was shortened: a zero page stands in for the lost one and
      // the faulting read runs again.
      const auto page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
      void* page = reinterpret_cast<void*>(address & ~(page_size - 1));
      if (mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        mapping.Changed.store(true);
        return;
      }
    }
  }
  // Not ours: the default action, when the read runs again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
}

void InstallHandler() {
  if (g_handler_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

Mapping* Find(const char* data) {
  for (Mapping& mapping : g_mappings) {
    if (mapping.Begin.load() == reinterpret_cast<std::uintptr_t>(data)) return &mapping;
  }
  return nullptr;
}

}  // namespace

char* MapInput(int fd, std::size_t size) {
  Mapping* free_slot = nullptr;
  for (Mapping& mapping : g_mappings) {
    if (!mapping.Used.exchange(true)) {
      free_slot = &mapping;
      break;
    }
  }
  if (free_slot == nullptr) return nullptr;
  InstallHandler();
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) {
    free_slot->Used.store(false);
    return nullptr;
  }
  free_slot->Changed.store(false);
  free_slot->End.store(reinterpret_cast<std::uintptr_t>(data) + size);
  free_slot->Begin.store(reinterpret_cast<std::uintptr_t>(data));
  return static_cast<char*>(data);
}

void UnmapInput(char* data, std::size_t size) {
  Mapping* mapping = Find(data);
  if (mapping != nullptr) {
    mapping->End.store(0);
    mapping->Begin.store(0);
  }
  munmap(data, size);
  if (mapping != nullptr) mapping->Used.store(false);
}

bool MappedInputChanged(const char* data) {
  if (data == nullptr) return false;
  const Mapping* mapping = Find(data);
  return mapping != nullptr && mapping->Changed.load();
}

}  // namespace varnel
