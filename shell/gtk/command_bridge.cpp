/*
 * Connects page scripts to the command channel through a WebKit script message handler that
 * expects replies. attach_command_bridge injects a script that defines a frozen
 * window.__DESKTOP_SHELL__, whose invoke() posts {command, arguments} to the handler and returns
 * its promise, and then connects on_message. on_message packs the message, the JS context and a
 * reference on the reply into a PendingCall owned by a GTask. run_command runs the command on a
 * worker thread, and deliver_result, back in the main context, resolves or rejects the reply. The
 * channel must outlive every pending call.
 */
#include "gtk/command_bridge.hpp"

#include <string>

#include "gtk/gobject_ptr.hpp"

namespace velmora::gtk {
namespace {

constexpr const char* handler_name = "velmoraShell";

constexpr const char* marker_script = R"js(
Object.defineProperty(window, "__DESKTOP_SHELL__", {
  value: Object.freeze({
    invoke: (command, args = {}) =>
      window.webkit.messageHandlers.velmoraShell.postMessage({ command, arguments: args }),
  }),
  enumerable: false,
  configurable: false,
  writable: false,
});
)js";

// Holds everything one invocation needs between the two threads. The task's data destructor
// deletes it after delivery, which releases the reply reference taken in on_message.
struct PendingCall {
  const channel::CommandChannel* channel;
  nlohmann::json message;
  GObjectPtr<JSCContext> context;
  WebKitScriptMessageReply* reply;
  // Starts as an empty Rejection, and run_command overwrites it before deliver_result reads it.
  channel::CommandResult result;

  ~PendingCall() { webkit_script_message_reply_unref(reply); }
};

void run_command(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<PendingCall*>(data);
  call->result = call->channel->call_message(call->message);
  g_task_return_boolean(task, TRUE);
}

void deliver_result(GObject*, GAsyncResult* result, gpointer) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)));
  if (const auto* rejection = std::get_if<channel::Rejection>(&call->result)) {
    webkit_script_message_reply_return_error_message(call->reply, rejection->reason.c_str());
    return;
  }
  const std::string json = std::get<nlohmann::json>(call->result).dump();
  // The result is parsed again in the page's own JS context, so the script receives a plain
  // JavaScript value.
  const auto value = take_ref(jsc_value_new_from_json(call->context.get(), json.c_str()));
  webkit_script_message_reply_return_value(call->reply, value.get());
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer channel) {
  // A null JSON string becomes a null message, and text that fails to parse becomes a discarded
  // value because exceptions are turned off. In both cases call_message decides the answer.
  const GCharPtr json(jsc_value_to_json(value, 0));
  auto* call = new PendingCall{
      .channel = static_cast<const channel::CommandChannel*>(channel),
      .message = json ? nlohmann::json::parse(json.get(), nullptr, false) : nlohmann::json(),
      .context = add_ref(jsc_value_get_context(value)),
      .reply = webkit_script_message_reply_ref(reply),
      .result = channel::Rejection{},
  };
  // The task has no source object or cancellable, and deliver_result runs in the main context that
  // was current when the task was created.
  GTask* task = g_task_new(nullptr, nullptr, deliver_result, nullptr);
  g_task_set_task_data(task, call, [](gpointer data) { delete static_cast<PendingCall*>(data); });
  g_task_run_in_thread(task, run_command);
  // g_task_run_in_thread keeps the task alive until its callback has run, so this reference can be
  // dropped at once.
  g_object_unref(task);
  // Returning TRUE tells WebKit the reply will be given later.
  return TRUE;
}

}  // namespace

void attach_command_bridge(WebKitUserContentManager* content, const channel::CommandChannel& channel) {
  WebKitUserScript* script = webkit_user_script_new(marker_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  // The detailed signal name limits on_message to messages for this one handler.
  const std::string signal = std::string("script-message-with-reply-received::") + handler_name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), const_cast<channel::CommandChannel*>(&channel));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, nullptr);
}

}  // namespace velmora::gtk
