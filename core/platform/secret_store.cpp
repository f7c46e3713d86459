/*
 * Stores, reads and removes text secrets in the desktop secret service through libsecret, which is
 * loaded at run time on the first use of a secret. Each public call builds a ServiceCall, opens a
 * session, issues one asynchronous libsecret request with ServiceCall::on_done as its callback,
 * and blocks in wait() on the call's private main context until the result arrives or the timer
 * cancels the request. Entries are addressed by service and username attributes under the generic
 * schema. GErrors become SecretFailure values whose unreachable flag depends on a timeout, a
 * failure while connecting, or the error's domain and code.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include "platform/runtime_library.h"

namespace tarn::platform {
namespace {

// libsecret and the cryptography library under it are loaded on the first use of a secret.
struct Secret {
  // Each pointer has the exact type of its libsecret function, so calls through it are checked
  // like direct calls. secret_library() fills them by name.
  decltype(&::secret_service_get_type) service_get_type = nullptr;
  decltype(&::secret_error_get_quark) error_get_quark = nullptr;
  decltype(&::secret_service_open) service_open = nullptr;
  decltype(&::secret_service_open_finish) service_open_finish = nullptr;
  decltype(&::secret_service_store) service_store = nullptr;
  decltype(&::secret_service_store_finish) service_store_finish = nullptr;
  decltype(&::secret_service_lookup) service_lookup = nullptr;
  decltype(&::secret_service_lookup_finish) service_lookup_finish = nullptr;
  decltype(&::secret_service_clear) service_clear = nullptr;
  decltype(&::secret_service_clear_finish) service_clear_finish = nullptr;
  decltype(&::secret_attributes_build) attributes_build = nullptr;
  decltype(&::secret_value_new) value_new = nullptr;
  decltype(&::secret_value_get) value_get = nullptr;
  decltype(&::secret_value_unref) value_unref = nullptr;
  // Why the library cannot be used; empty when it is loaded.
  std::string failure;
};

// A function-local static is initialised once even when several threads arrive together. Later
// calls return the same table even after a failed load, so loading is never retried; callers check
// `failure` before using any pointer, as ServiceCall::open does.
const Secret& secret_library() {
  static const Secret loaded = [] {
    Secret s;
    RuntimeLibrary library(TARN_SECRET_LIBRARY);
    library.bind(s.service_get_type, "secret_service_get_type");
    library.bind(s.error_get_quark, "secret_error_get_quark");
    library.bind(s.service_open, "secret_service_open");
    library.bind(s.service_open_finish, "secret_service_open_finish");
    library.bind(s.service_store, "secret_service_store");
    library.bind(s.service_store_finish, "secret_service_store_finish");
    library.bind(s.service_lookup, "secret_service_lookup");
    library.bind(s.service_lookup_finish, "secret_service_lookup_finish");
    library.bind(s.service_clear, "secret_service_clear");
    library.bind(s.service_clear_finish, "secret_service_clear_finish");
    library.bind(s.attributes_build, "secret_attributes_build");
    library.bind(s.value_new, "secret_value_new");
    library.bind(s.value_get, "secret_value_get");
    library.bind(s.value_unref, "secret_value_unref");
    s.failure = library.failure();
    return s;
  }();
  return loaded;
}

// The generic schema that desktop keyring tools use, matched on its attributes alone so that
// an entry made by another tool with the same service and account is the same secret.
const SecretSchema* generic_schema() {
  // `s{}` zeroes the attribute array, so the entry after "username" has no name and ends the list
  // as libsecret expects.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Whole seconds read as seconds: 10000 ms gives "10 seconds" and 1500 ms gives "1500
// milliseconds".
std::string describe_limit(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " seconds";
  return std::to_string(limit.count()) + " milliseconds";
}

// The service's own description, without the D-Bus error name GDBus puts in front of it.
std::string describe(const GError* error) {
  // Works on a copy because stripping changes the error in place, and the caller still frees the
  // original.
  GError* copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  std::string text = copy->message;
  g_error_free(copy);
  return text;
}

// True for errors meaning the service could not be asked at all: a locked collection, a closed or
// timed-out connection, or a D-Bus name or bus that is missing or silent. Any other error counts
// as a refusal by a working store.
bool means_unreachable(const GError* error) {
  if (error->domain == secret_library().error_get_quark()) return error->code == SECRET_ERROR_IS_LOCKED;
  if (error->domain == G_IO_ERROR) return error->code == G_IO_ERROR_CLOSED || error->code == G_IO_ERROR_TIMED_OUT;
  if (error->domain == G_DBUS_ERROR)
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_SERVER:
        return true;
      default:
        return false;
    }
  return false;
}

// One conversation with the secret service, run on a main context private to the calling
// worker thread, with a cancellable that a timer fires when the time limit passes.
class ServiceCall {
 public:
  // Pushing the new context as this thread's default makes libsecret dispatch its callbacks there,
  // and the timer is attached to the same context, so both run only while this thread iterates it
  // in wait(). The timer and every request hold `this`, which is why copying is deleted.
  explicit ServiceCall(std::chrono::milliseconds limit)
      : limit_(limit), context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);
    timer_ = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(timer_, &ServiceCall::on_time_up, this, nullptr);
    g_source_attach(timer_, context_);
  }

  // Releases the service, removes the timer so it cannot fire on a destroyed object, and runs any
  // events still queued on the context without blocking. Only then is the context popped, which
  // must happen on the thread that pushed it.
  ~ServiceCall() {
    if (service_) g_object_unref(service_);
    g_source_destroy(timer_);
    g_source_unref(timer_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    g_object_unref(cancellable_);
  }

  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

  GCancellable* cancellable() const { return cancellable_; }
  // GIO only lends the result to the callback, so a reference is taken here; wait() hands that
  // reference to its caller, who unrefs it.
  static void on_done(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<ServiceCall*>(self)->result_ = G_ASYNC_RESULT(g_object_ref(result));
  }

  // Runs the private context until the pending call reports; a cancelled call reports too.
  GAsyncResult* wait() {
    while (!result_) g_main_context_iteration(context_, TRUE);
    // Clearing result_ lets the same call wait a second time, as open() and then the store, lookup
    // or clear request do.
    GAsyncResult* out = result_;
    result_ = nullptr;
    return out;
  }

  // Connects to the service with an open session, as every secret transfer needs.
  std::optional<SecretFailure> open() {
    // A library that failed to load counts as unreachable, described by the loader's text.
    const Secret& library = secret_library();
    if (!library.failure.empty()) return SecretFailure{true, library.failure};
    // The service object returned here belongs to this call and is released in the destructor.
    library.service_open(library.service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable_,
                         &ServiceCall::on_done, this);
    GAsyncResult* result = wait();
    GError* error = nullptr;
    service_ = secret_library().service_open_finish(result, &error);
    g_object_unref(result);
    if (service_) return std::nullopt;
    // A timeout reports the time limit; any other error while connecting counts as unreachable.
    return failure(error, true);
  }

  SecretService* service() const { return service_; }

  // Turns the error into a failure and frees it. Anything that happened while connecting
  // means the store could not be reached.
  SecretFailure failure(GError* error, bool while_connecting = false) {
    // A timeout wins over the error's text because the timer's cancellation arrives as a
    // cancelled-operation error, which means_unreachable would not treat as unreachable.
    SecretFailure out;
    if (timed_out_) {
      out = {true, "The secret service did not answer within " + describe_limit(limit_)};
    } else {
      out = {while_connecting || means_unreachable(error), describe(error)};
    }
    g_error_free(error);
    return out;
  }

 private:
  // Runs inside wait(); cancelling makes the pending request finish with an error, so wait()
  // returns. Returning G_SOURCE_REMOVE detaches the source, and the destructor's destroy and unref
  // still apply to it.
  static gboolean on_time_up(gpointer self) {
    auto* call = static_cast<ServiceCall*>(self);
    call->timed_out_ = true;
    g_cancellable_cancel(call->cancellable_);
    return G_SOURCE_REMOVE;
  }

  std::chrono::milliseconds limit_;
  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* timer_ = nullptr;
  GAsyncResult* result_ = nullptr;
  SecretService* service_ = nullptr;
  bool timed_out_ = false;
};

// The caller owns the returned table and unrefs it once the request finishes. The final nullptr
// ends libsecret's variadic name and value list, whose names match the schema.
GHashTable* attributes_of(const SecretName& name) {
  return secret_library().attributes_build(generic_schema(), "service", name.service.c_str(), "username", name.account.c_str(),
                                 nullptr);
}

}  // namespace

// Early returns leave cleanup to ServiceCall's destructor. The attributes and value are released
// here after the request finishes, whether or not it succeeded. SECRET_COLLECTION_DEFAULT puts the
// entry in the default collection.
std::optional<SecretFailure> store_secret(const SecretName& name, const std::string& secret,
                                          std::chrono::milliseconds time_limit) {
  ServiceCall call(time_limit);
  if (auto failed = call.open()) return failed;
  GHashTable* attributes = attributes_of(name);
  // The explicit length lets the secret contain NUL bytes; "text/plain" marks the value as text.
  SecretValue* value = secret_library().value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  secret_library().service_store(call.service(), generic_schema(), attributes, SECRET_COLLECTION_DEFAULT, name.label.c_str(),
                       value, call.cancellable(), &ServiceCall::on_done, &call);
  GAsyncResult* result = call.wait();
  GError* error = nullptr;
  const bool stored = secret_library().service_store_finish(call.service(), result, &error);
  g_object_unref(result);
  secret_library().value_unref(value);
  g_hash_table_unref(attributes);
  if (stored) return std::nullopt;
  return call.failure(error);
}

// An error wins over any value; no value and no error means nothing is stored under this name.
std::variant<std::optional<std::string>, SecretFailure> lookup_secret(const SecretName& name,
                                                                     std::chrono::milliseconds time_limit) {
  ServiceCall call(time_limit);
  if (auto failed = call.open()) return *failed;
  GHashTable* attributes = attributes_of(name);
  secret_library().service_lookup(call.service(), generic_schema(), attributes, call.cancellable(), &ServiceCall::on_done, &call);
  GAsyncResult* result = call.wait();
  GError* error = nullptr;
  SecretValue* value = secret_library().service_lookup_finish(call.service(), result, &error);
  g_object_unref(result);
  g_hash_table_unref(attributes);
  if (error) return call.failure(error);
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* data = secret_library().value_get(value, &length);
  std::variant<std::optional<std::string>, SecretFailure> out;
  // Only valid UTF-8 is returned. Other data fails without the unreachable flag because the store
  // did answer, and the value is freed on both paths, which is why `out` is built first.
  if (g_utf8_validate_len(data, length, nullptr))
    out = std::optional<std::string>(std::string(data, length));
  else
    out = SecretFailure{false, "Data is not UTF-8 encoded"};
  secret_library().value_unref(value);
  return out;
}

// Finding nothing to remove is a success; only a reported error becomes a failure.
std::optional<SecretFailure> clear_secret(const SecretName& name, std::chrono::milliseconds time_limit) {
  ServiceCall call(time_limit);
  if (auto failed = call.open()) return failed;
  GHashTable* attributes = attributes_of(name);
  secret_library().service_clear(call.service(), generic_schema(), attributes, call.cancellable(), &ServiceCall::on_done, &call);
  GAsyncResult* result = call.wait();
  GError* error = nullptr;
  secret_library().service_clear_finish(call.service(), result, &error);  // false without an error: nothing to remove
  g_object_unref(result);
  g_hash_table_unref(attributes);
  if (error) return call.failure(error);
  return std::nullopt;
}

}  // namespace tarn::platform
