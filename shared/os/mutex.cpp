#include "shared/os/mutex.h"

#include <new>
#include <utility>

#include "shared/os/native.h"

using namespace Kelp;

ZvxMutex::ZvxMutex() { Native::InitSection(section_); }

ZvxMutex::~ZvxMutex() { Native::DeleteSection(section_); }

Status ZvxAutoMutex::Lock() {
  if (!locked_ && !Native::TryEnterSection(mutex_.section_)) Native::EnterSection(mutex_.section_);
  locked_ = true;
  return StatusOk;
}

void ZvxAutoMutex::Unlock() {
  if (std::exchange(locked_, false)) Native::LeaveSection(mutex_.section_);
}

Status kelp_mutex_init(kelp_mutex* mutex) {
  if (!mutex) return StatusNullObject;
  kelp_mutex_destroy(mutex);
  mutex->section = new (std::nothrow) Native::CriticalSection;
  if (!mutex->section) return StatusFailed;
  Native::InitSection(*mutex->section);
  return StatusOk;
}

Status kelp_mutex_lock(kelp_mutex* mutex) {
  if (!mutex) return StatusNullObject;
  if (!mutex->section) return StatusNotReady;
  Native::EnterSection(*mutex->section);
  return StatusOk;
}

Status kelp_mutex_unlock(kelp_mutex* mutex) {
  if (!mutex) return StatusNullObject;
  if (!mutex->section) return StatusNotReady;
  Native::LeaveSection(*mutex->section);
  return StatusOk;
}

void kelp_mutex_destroy(kelp_mutex* mutex) {
  if (!mutex || !mutex->section) return;
  Native::DeleteSection(*mutex->section);
  delete std::exchange(mutex->section, nullptr);
}
