// A page that exercises the shell the way the interface does and reports to a loopback server.
const markerBeforePageScripts = window.markerBeforePageScripts;
const serverField = document.getElementById("server");
const noteField = document.getElementById("note");
const shell = window.__DESKTOP_SHELL__;

async function settle(promise) {
  try {
    return { resolved: await promise };
  } catch (error) {
    return { rejected: String(error && error.message !== undefined ? error.message : error) };
  }
}

const post = (server, path, body) =>
  fetch(server + path, { method: "POST", body: JSON.stringify(body) });

async function playbackOf(server) {
  const player = document.getElementById("player");
  player.src = server + "/media/clip.mp4";
  try {
    await player.play();
    await new Promise((resolve) => player.addEventListener("timeupdate", resolve, { once: true }));
    return { playing: true, width: player.videoWidth };
  } catch (error) {
    return { playing: false, error: String(error), code: player.error && player.error.code };
  }
}

async function runChecks(server) {
  const report = {
    markerBeforePageScripts,
    markerInModule: "__DESKTOP_SHELL__" in window,
    reloaded: sessionStorage.getItem("reloaded") === "yes",
    secureContext: window.isSecureContext,
    origin: location.origin,
    counter: Number(localStorage.getItem("counter") || 0),
  };
  localStorage.setItem("counter", String(report.counter + 1));
  report.defaultEnginePath = await settle(shell.invoke("default_engine_path", { ignored: 1 }));
  report.missingPath = await settle(shell.invoke("start_engine", {}));
  report.numberPath = await settle(shell.invoke("start_engine", { path: 5 }));
  report.unknownCommand = await settle(shell.invoke("stop_engine", {}));
  report.blankPath = await settle(shell.invoke("start_engine", { path: "   " }));
  const starting = settle(shell.invoke("start_engine", { path: report.defaultEnginePath.resolved }));
  report.answerWhileStarting = await settle(shell.invoke("default_engine_path", {}));
  await post(server, "/starting", {});
  report.started = await starting;
  report.playback = await playbackOf(server);
  await post(server, "/report", report);
  if (!report.reloaded) {
    sessionStorage.setItem("reloaded", "yes");
    location.reload();
  } else {
    const link = document.getElementById("download");
    link.href = server + "/media/captions.srt?token=t";
    link.click();
  }
}

// Opens outside addresses the way the interface does, on a user's click; the shell must leave
// this page in place, so the server field then takes the test's typing.
document.getElementById("outside").addEventListener("click", () => {
  const server = localStorage.getItem("serverUrl");
  window.open(server + "/media/new-window.html", "_blank");
  location.assign(server + "/media/same-window.html");
  serverField.focus();
});

document.getElementById("connect").addEventListener("submit", (event) => {
  event.preventDefault();
  const stored = localStorage.getItem("serverUrl");
  if (stored) {
    post(stored, "/edited", {
      server: serverField.value,
      note: noteField.value,
      zoom: window.devicePixelRatio,
      width: window.innerWidth,
    });
    return;
  }
  const server = serverField.value.trim();
  localStorage.setItem("serverUrl", server);
  runChecks(server);
});

document.body.dataset.ready = "yes";
const stored = localStorage.getItem("serverUrl");
if (stored) runChecks(stored);
