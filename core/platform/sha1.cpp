/*
 * Computes a SHA-1 digest with GLib's checksum API and returns the raw binary bytes, not
 * hexadecimal text.
 */
#include "platform/sha1.h"

#include <glib.h>

namespace tarn::platform {

std::string sha1_digest(std::string_view data) {
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(data.data()), static_cast<gssize>(data.size()));
  // A SHA-1 digest is 20 bytes; `length` returns the number actually written.
  guint8 digest[20];
  gsize length = sizeof(digest);
  g_checksum_get_digest(sha1, digest, &length);
  g_checksum_free(sha1);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace tarn::platform
