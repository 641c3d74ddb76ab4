// The built page served from loopback to the browsers a benchmark compares the program with. Every
// path that is not a file answers index.html, as the page routes in memory; `served` holds the
// files sent, so that a benchmark can tell when a browser has fetched the page's script; `head`
// goes first into the head of every HTML file. One server for each browser tells their requests
// apart.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".json": "application/json",
};

export function servePage(folder, head = "") {
  const served = new Set();
  const dir = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(dir, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      file = path.join(dir, "index.html");
    }
    served.add(path.relative(dir, file));
    res.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
    if (head && file.endsWith(".html")) res.end(fs.readFileSync(file, "utf8").replace("<head>", `<head>${head}`));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve({ server, served, origin: `http://127.0.0.1:${server.address().port}/` })),
  );
}

// The path under the page's folder of its script, which a browser fetches once it has the page.
export function pageScript(folder) {
  return path.join("assets", fs.readdirSync(path.join(folder, "assets")).find((f) => f.endsWith(".js")));
}
