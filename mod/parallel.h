// Runs a job for every index of a range on every processor, the next index
// to whichever worker is free. Jobs must not throw.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace varnel {

template <typename Job>
void ForEachInParallel(std::size_t count, Job job) {
  // One job or none: no thread, and no question to the system how many
  // processors it has (which reads files of /sys each time).
  if (count <= 1) {
    if (count == 1) job(0);
    return;
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) job(i);
  };
  const std::size_t workers = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace varnel
