// redeem-bonk-code on a hosted Supabase project (the Edge Runtime's Deno). The database is reached
// through the connection string the runtime provides; the failure limit may be set like the local
// backend's --redeem-failure-limit.
import postgres from "npm:postgres@3.4.5";
import { clientAddress, handle, type Sql } from "./redeem.ts";

const sql = postgres(Deno.env.get("SUPABASE_DB_URL") ?? "", { max: 4, prepare: false, connect_timeout: 10, idle_timeout: 30 });
const failureLimit = Number(Deno.env.get("REDEEM_FAILURE_LIMIT") ?? "10");
const port = Number(Deno.env.get("PORT") ?? "8000");

Deno.serve({ port, hostname: Deno.env.get("HOSTNAME") ?? "0.0.0.0" }, async (request, info) => {
  try {
    return await handle(request, sql as unknown as Sql, clientAddress(request, info.remoteAddr.hostname), failureLimit);
  } catch (error) {
    console.error("redeem-bonk-code:", error instanceof Error ? error.message : String(error));
    return new Response(JSON.stringify({ success: false, error: "Unexpected error" }), {
      status: 500,
      headers: { "content-type": "application/json" },
    });
  }
});
