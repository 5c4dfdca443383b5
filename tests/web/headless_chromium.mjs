// What the browser tests and the page's benchmark share: Debian's chromium
// found on the PATH, and a wait for a condition with a deadline.
import fs from "node:fs";
import path from "node:path";

export function chromiumOnPath() {
    for (const dir of (process.env.PATH ?? "").split(":")) {
        const candidate = path.join(dir, "chromium");
        if (fs.existsSync(candidate)) return candidate;
    }
    throw new Error("chromium is not on the PATH");
}

// waitFor(what, condition) for conditions that may take up to deadlineMs:
// the condition's answer as soon as it holds; past the deadline it throws.
export const waiter = (deadlineMs) => async (what, condition) => {
    const end = Date.now() + deadlineMs;
    for (;;) {
        const result = await condition();
        if (result) return result;
        if (Date.now() > end) throw new Error("timed out waiting for " + what);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
};
