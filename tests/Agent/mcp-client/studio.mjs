// Drives a whole window through our MCP server with the official TypeScript SDK, as an outside
// agent program does: opens a model, sets a parameter, builds and exports a 3MF, then tries a
// session without the token. Prints every tool answer as one JSON line for the Qt test to check.
// Usage: node studio.mjs <url> <token> <script path>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, token, script] = process.argv.slice(2);

async function session(headers) {
  const transport = new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers } });
  const client = new Client({ name: "tolvan-studio-interop", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

const report = {};
const client = await session({ Authorization: `Bearer ${token}` });
const call = (name, args) => client.callTool({ name, arguments: args });
report.load = await call("load_model", { path: script });
report.set = await call("set_parameter", { name: "width", value: 30 });
report.build = await call("build", {});
report.export = await call("export_model", { format: "3mf" });
await client.close();

try {
  const stranger = await session({});
  report.withoutToken = await stranger.callTool({ name: "unload_model", arguments: {} });
} catch (error) {
  report.withoutToken = String(error && error.message ? error.message : error);
}

process.stdout.write(JSON.stringify(report) + "\n");
