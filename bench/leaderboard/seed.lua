-- Adds the names N1 .. N<count> once each over one connection, then stops.
local count = tonumber(os.getenv("SEED_COUNT") or "10000")
local sent, answered = 0, 0
request = function()
  sent = sent + 1
  return wrk.format("GET", string.format("/lb/%s/add-pipe/N%d/%d", os.getenv("WRITE_CODE"), sent, sent))
end
response = function(status)
  answered = answered + 1
  if status ~= 200 then io.stderr:write("seed: status " .. status .. "\n") end
  if answered >= count then wrk.thread:stop() end
end
