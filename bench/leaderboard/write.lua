-- Every request raises one of the seeded names to a new, higher level, so each is a real update.
local counter = 0
local thread_id = 0
setup = function(thread)
  thread_id = thread_id + 1
  thread:set("id", thread_id)
end
request = function()
  counter = counter + 1
  local name = (counter * 7 + id * 1237) % 10000 + 1
  return wrk.format("GET", string.format("/lb/%s/add-pipe/N%d/%d", os.getenv("WRITE_CODE"), name, 100000 + counter * 8 + id))
end
