// Serves the browser build's files on 127.0.0.1 as any static web server
// does: each file with its type and no other header, but that a browser
// which accepts gzip gets the file's precompressed copy beside it (NAME.gz,
// which web.sh makes), marked as such.
//   node web/serve.mjs DIRECTORY [PORT]   (PORT 0 or none: any free port)

import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {fileURLToPath} from "node:url";

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};

const isFile = (file) => fs.existsSync(file) && fs.statSync(file).isFile();

// An Accept-Encoding that takes gzip: named without a weight of 0.
function acceptsGzip(header) {
    return (header ?? "").split(",").some((part) => {
        const [coding, ...parameters] = part.trim().split(";").map((piece) => piece.trim());
        const weight = parameters.find((parameter) => parameter.startsWith("q="));
        return (coding === "gzip" || coding === "*") && (weight === undefined || Number(weight.substring(2)) > 0);
    });
}

// Resolves to the listening server once it takes requests.
export function serve(directory, port = 0) {
    const server = http.createServer((request, response) => {
        const name = path.basename(new URL(request.url, "http://127.0.0.1").pathname) || "index.html";
        const file = path.join(directory, name);
        if (!isFile(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        const headers = {"Content-Type": types[path.extname(name)] ?? "application/octet-stream"};
        let body = file;
        if (isFile(file + ".gz")) {
            headers["Vary"] = "Accept-Encoding";
            if (acceptsGzip(request.headers["accept-encoding"])) {
                headers["Content-Encoding"] = "gzip";
                body = file + ".gz";
            }
        }
        response.writeHead(200, headers);
        response.end(fs.readFileSync(body));
    });
    return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const server = await serve(path.resolve(process.argv[2] ?? "build-web"), Number(process.argv[3] ?? 0));
    console.log("Serving the editor on http://127.0.0.1:" + server.address().port + "/ (Ctrl+C ends)");
}
