-- Each connection asks for the job list every 2.5 s, as the dashboard does. Dashboards are opened
-- at different moments, so each connection's first request comes at a random point of the period.
local token = os.getenv("VELMORA_TOKEN")
local first_requests = 0
-- wrk -t2 -c500 in run-api.sh: 250 connections a thread.
local connections_per_thread = tonumber(os.getenv("BENCH_CONNECTIONS_PER_THREAD") or "250")

function setup(thread) end

function init(args)
  wrk.headers["Authorization"] = "Bearer " .. token
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
end

function request()
  return wrk.format("GET", "/api/jobs")
end

-- wrk connects every connection of a thread before its first request, so a thread's first
-- calls here are those first requests.
function delay()
  if first_requests < connections_per_thread then
    first_requests = first_requests + 1
    return math.random(0, 2499)
  end
  return 2500
end

function done(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format("requests %d, non-2xx %d, socket errors %d\n", summary.requests,
    errors.status, errors.connect + errors.read + errors.write + errors.timeout))
  io.write(string.format("latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000))
end
