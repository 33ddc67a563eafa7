// The redeem-bonk-code function's answers, the same as the local backend's: a code unlocks its tier
// once; unknown and used codes, malformed requests and clients that failed too often are refused
// in the same words and statuses.

// What the handler needs of the database: the project's own connection (postgres.js).
export type Sql = (strings: TemplateStringsArray, ...values: unknown[]) => Promise<Record<string, unknown>[]>;

export const maxBodyBytes = 64 * 1024;
const badRequest = 'The request body must be a JSON object with a "code" string.';
const tooMany = "Too many failed attempts. Please wait a few minutes and try again.";

function answer(body: Record<string, unknown>, status: number): Response {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
}

// The body as text, or undefined when it is larger than the bound (read no further than that).
async function readBody(request: Request): Promise<string | undefined> {
  if (Number(request.headers.get("content-length") ?? "0") > maxBodyBytes) return undefined;
  const reader = request.body?.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  while (reader) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > maxBodyBytes) {
      await reader.cancel();
      return undefined;
    }
    chunks.push(value);
  }
  const body = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    body.set(chunk, at);
    at += chunk.length;
  }
  return new TextDecoder().decode(body);
}

function codeOf(text: string): string | null {
  try {
    const parsed = JSON.parse(text);
    return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) && typeof parsed.code === "string" ? parsed.code : null;
  } catch {
    return null;
  }
}

export async function handle(request: Request, sql: Sql, client: string, failureLimit = 10): Promise<Response> {
  if (request.method !== "POST") return answer({ success: false, error: "Method not allowed" }, 405);
  const [blocked] = await sql`select public.bonk_code_client_blocked(${client}, ${failureLimit}) as blocked`;
  if (blocked.blocked) return answer({ success: false, error: tooMany }, 429);

  const text = await readBody(request);
  if (text === undefined) return answer({ success: false, error: "Request body too large" }, 413);
  const code = codeOf(text);
  if (code === null) {
    await sql`select public.record_bonk_code_failure(${client})`;
    return answer({ success: false, error: badRequest }, 400);
  }
  const [result] = await sql`select outcome, tier from public.redeem_bonk_code(${code}, ${client}, ${failureLimit})`;
  switch (result.outcome) {
    case "redeemed":
      return answer({ success: true, tier: result.tier }, 200);
    case "not_found":
      return answer({ success: false, error: "Code not found" }, 404);
    case "already_redeemed":
      return answer({ success: false, error: "Code already redeemed" }, 409);
    default:
      return answer({ success: false, error: tooMany }, 429);
  }
}

// The client's address: the last hop the platform's proxy added, else the connection's own.
export function clientAddress(request: Request, remote: string): string {
  const forwarded = request.headers.get("x-forwarded-for");
  const hops = forwarded ? forwarded.split(",").map((hop) => hop.trim()).filter((hop) => hop !== "") : [];
  return hops.length > 0 ? hops[hops.length - 1] : remote;
}
