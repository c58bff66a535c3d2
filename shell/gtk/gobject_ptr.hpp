/*
 * RAII owners for GLib memory: GObjectPtr drops one object reference when destroyed, take_ref
 * adopts a reference the caller already holds, add_ref takes a new one, and GCharPtr frees
 * g_malloc'd text.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace velmora::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <typename T>
GObjectPtr<T> take_ref(T* object) {
  return GObjectPtr<T>(object);
}

template <typename T>
GObjectPtr<T> add_ref(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace velmora::gtk
