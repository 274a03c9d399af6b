// The official TypeScript SDK's client over streamable HTTP, as an outside agent program is: it
// connects, then pings the server a number of times one after another, each on a request of its
// own, and prints one JSON line: the milliseconds of each try and why any failed. A connect that
// fails is a failed try, and the client connects again for the next one.
// Usage: node tries.mjs <url> <token> <tries>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, token, tries] = process.argv.slice(2);

async function session() {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  const client = new Client({ name: "tolvan-bench", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

const report = { ms: [], failures: [] };
let client = null;
for (let i = 0; i < Number(tries); ++i) {
  const start = performance.now();
  try {
    client ??= await session();
    await client.ping();
  } catch (error) {
    report.failures.push(String(error && error.message ? error.message : error));
    client = null;
  }
  report.ms.push(performance.now() - start);
}
process.stdout.write(JSON.stringify(report) + "\n");
process.exit(0);
