/*
 * Runs a callback on a new pthread with a chosen stack size and hands back what it built. The job
 * sits on the caller's stack, which holds because the caller joins the thread before it reads the
 * job or returns.
 */
#include "lib/context_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace corvane {

namespace {

struct Job {
  const std::function<config::Context()>* build;
  std::optional<config::Context> context;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  try {
    // An exception must not leave a pthread start routine, as that would end the process; it
    // becomes an empty context, which the caller reports as a failure.
    job->context = (*job->build)();
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

}  // namespace

Result<config::Context> build_context_on_thread(const std::function<config::Context()>& build,
                                                std::size_t stack_size) {
  Job job{&build, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  // The pthread calls return their error number and need not set errno, so the message is made
  // from the returned value.
  if (error == 0) error = pthread_create(&thread, &attributes, &run_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return fail("unable to create thread with 8MiB stack: " + std::string(std::strerror(error)) + " (os error " +
                std::to_string(error) + ")");
  }
  // Linux takes thread names of at most 15 characters, which this one fills exactly. The thread is
  // still joinable, so its handle is valid even if the job has finished.
  pthread_setname_np(thread, "corvane-context");
  pthread_join(thread, nullptr);
  if (!job.context) return fail("the generated application context panicked during its creation");
  return std::move(*job.context);
}

}  // namespace corvane
