// Connects to our MCP server with the official TypeScript SDK over streamable HTTP, the way an
// outside agent program does, and prints what it saw as one JSON line for the Qt test to check.
// Usage: node client.mjs <url> <token> <tool> <arguments as JSON>
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, token, tool, argumentsJson] = process.argv.slice(2);

async function session(bearer) {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  const client = new Client({ name: "tolvan-interop", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

const report = {};
const client = await session(token);
report.server = client.getServerVersion();
report.capabilities = client.getServerCapabilities();
await client.ping();
const { tools } = await client.listTools();
report.tools = tools.map((t) => t.name);
report.schemasAreObjects = tools.every((t) => t.inputSchema && t.inputSchema.type === "object");
report.call = await client.callTool({ name: tool, arguments: JSON.parse(argumentsJson) });
report.failingCall = await client.callTool({ name: "no_such_tool", arguments: {} });
await client.close();

try {
  await session(token + "x");
  report.wrongToken = "connected";
} catch (error) {
  report.wrongToken = String(error && error.message ? error.message : error);
}

process.stdout.write(JSON.stringify(report) + "\n");
