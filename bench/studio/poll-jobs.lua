-- Each connection asks for the job list every 2.5 s, as the dashboard does.
local token = os.getenv("VELMORA_TOKEN")

function setup(thread) end

function init(args)
  wrk.headers["Authorization"] = "Bearer " .. token
end

function request()
  return wrk.format("GET", "/api/jobs")
end

function delay()
  return 2500
end

function done(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format("requests %d, non-2xx %d, socket errors %d\n", summary.requests,
    errors.status, errors.connect + errors.read + errors.write + errors.timeout))
  io.write(string.format("latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
