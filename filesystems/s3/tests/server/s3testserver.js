'use strict';
// The S3 server of the S3 tests and benchmarks: s3rver on 127.0.0.1 (a free port), with one
// account of a 20-character key id and a 40-character secret, and a check in front of it
// that recomputes every request's signature with AWS's own signer, since s3rver checks only
// the key id and the headers of a version-4 request.
//
//   node s3testserver.js KEY_ID SECRET SEED_JSON LOG_FILE
//
// SEED_JSON: {"buckets": [{"name": "b", "objects": {"key": "text", ...},
//             "generated": [{"prefix": "dir/k", "count": 450, "size": 10}],
//             "sized": {"big.bin": 104857600}, "stuckListing": "stuck/",
//             "growingListing": "growing/"}]}
// A bucket with "stuckListing" answers every listing of a prefix that starts with it with
// one truncated page of the key "<prefix>k" whose next marker is that key again, as a
// faulty server might. One with "growingListing" answers such a listing with an empty
// truncated page whose next marker is the request's marker (or the prefix) and one more
// "x", so that the marker moves on for ever, as a hostile server might.
// Prints "READY <port>" on standard output once the seeded server listens, and one line
// per request that reached the server ("METHOD PATH") to LOG_FILE. Ends on SIGTERM or when
// standard input closes, deleting its store.
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const S3rver = require('s3rver');
const AWSAccount = require('s3rver/lib/models/account');
const { SignatureV4 } = require('@smithy/signature-v4');

const [keyId, secret, seedFile, logFile] = process.argv.slice(2);
const seed = JSON.parse(fs.readFileSync(seedFile, 'utf8'));
const log = fs.openSync(logFile, 'a');

class Sha256 {
  constructor(secretKey) {
    this.hash = secretKey ? crypto.createHmac('sha256', secretKey) : crypto.createHash('sha256');
  }
  update(data) {
    this.hash.update(data);
  }
  async digest() {
    return new Uint8Array(this.hash.digest());
  }
}

const account = new AWSAccount(123456789012, 'Kelvane tests');
account.createKeyPair(keyId, secret);

function signerFor(accessKeyId, secretAccessKey, region) {
  return new SignatureV4({
    credentials: { accessKeyId, secretAccessKey },
    region,
    service: 's3',
    sha256: Sha256,
    uriEscapePath: false,
  });
}

function parseAuthorization(text) {
  const match = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, ?SignedHeaders=([^,]+), ?Signature=([0-9a-f]{64})$/.exec(
    text || '',
  );
  if (!match) return null;
  return { keyId: match[1], region: match[3], signedHeaders: match[4].split(';'), signature: match[5] };
}

function amzDateToDate(text) {
  const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(text || '');
  return m ? new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6])) : null;
}

async function expectedSignature(req, auth) {
  const secretAccessKey = account.accessKeys.get(auth.keyId);
  if (secretAccessKey === undefined) return null; // s3rver answers an unknown key itself
  const url = new URL(req.url, 'http://placeholder');
  const query = {};
  for (const [name, value] of url.searchParams) {
    if (query[name] === undefined) query[name] = value;
    else query[name] = [].concat(query[name], value);
  }
  const headers = {};
  for (const name of auth.signedHeaders) headers[name] = req.headers[name];
  const request = {
    method: req.method,
    protocol: 'http:',
    hostname: (req.headers.host || '').split(':')[0],
    path: url.pathname,
    query,
    headers,
  };
  const signed = await signerFor(auth.keyId, secretAccessKey, auth.region).sign(request, {
    signingDate: amzDateToDate(req.headers['x-amz-date']) || new Date(0),
    signableHeaders: new Set(auth.signedHeaders),
  });
  return parseAuthorization(signed.headers.authorization).signature;
}

function refuse(res, code, message) {
  const body =
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    `<Error><Code>${code}</Code><Message>${message}</Message></Error>`;
  res.writeHead(403, { 'Content-Type': 'application/xml', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

// The query of a listing of a prefix that starts with the seeded bucket's `field`; undefined
// for any other request.
function faultyListingQuery(req, field) {
  const url = new URL(req.url, 'http://placeholder');
  if (req.method !== 'GET' || !url.searchParams.has('prefix')) return undefined;
  const bucket = (seed.buckets || []).find(b => '/' + b.name === url.pathname);
  const prefix = url.searchParams.get('prefix');
  if (!bucket || bucket[field] === undefined || !prefix.startsWith(bucket[field])) return undefined;
  return url.searchParams;
}

function stuckListingOf(req) {
  const query = faultyListingQuery(req, 'stuckListing');
  return query && query.get('prefix') + 'k';
}

function growingListingOf(req) {
  const query = faultyListingQuery(req, 'growingListing');
  return query && (query.get('marker') || query.get('prefix')) + 'x';
}

function answerGrowingListing(res, marker) {
  const body =
    '<?xml version="1.0" encoding="UTF-8"?>\n<ListBucketResult><IsTruncated>true</IsTruncated>' +
    `<NextMarker>${marker}</NextMarker></ListBucketResult>`;
  res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

function answerStuckListing(res, key) {
  const body =
    '<?xml version="1.0" encoding="UTF-8"?>\n<ListBucketResult><IsTruncated>true</IsTruncated>' +
    `<NextMarker>${key}</NextMarker><Contents><Key>${key}</Key><Size>1</Size>` +
    '<LastModified>2026-01-01T00:00:00.000Z</LastModified></Contents></ListBucketResult>';
  res.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

async function seedBuckets(port) {
  const signer = signerFor(keyId, secret, 'us-east-1');
  const put = async (bucket, key, body) => {
    const encodedPath = '/' + bucket + '/' + key.split('/').map(encodeURIComponent).join('/');
    const hash = crypto.createHash('sha256').update(body).digest('hex');
    const signed = await signer.sign({
      method: 'PUT',
      protocol: 'http:',
      hostname: '127.0.0.1',
      port,
      path: encodedPath,
      query: {},
      headers: {
        host: `127.0.0.1:${port}`,
        'x-amz-content-sha256': hash,
        'content-length': String(body.length),
      },
      body,
    });
    await new Promise((resolve, reject) => {
      const request = http.request(
        { host: '127.0.0.1', port, method: 'PUT', path: encodedPath, headers: signed.headers },
        response => {
          response.resume();
          response.on('end', () =>
            response.statusCode === 200 ? resolve() : reject(new Error(`seeding ${key}: ${response.statusCode}`)),
          );
        },
      );
      request.on('error', reject);
      request.end(body);
    });
  };
  for (const bucket of seed.buckets || []) {
    const jobs = [];
    for (const [key, text] of Object.entries(bucket.objects || {})) jobs.push([key, Buffer.from(text)]);
    for (const [key, size] of Object.entries(bucket.sized || {})) jobs.push([key, Buffer.alloc(size, 'z')]);
    for (const set of bucket.generated || []) {
      const width = String(set.count).length;
      for (let i = 0; i < set.count; i++) {
        const size = set.size === undefined ? 8 : set.size;
        jobs.push([set.prefix + String(i).padStart(width, '0'), Buffer.alloc(size, 'x')]);
      }
    }
    for (let i = 0; i < jobs.length; i += 32)
      await Promise.all(jobs.slice(i, i + 32).map(([key, body]) => put(bucket.name, key, body)));
  }
}

async function main() {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvane-s3rver-'));
  const s3rver = new S3rver({
    silent: true,
    directory,
    configureBuckets: (seed.buckets || []).map(bucket => ({ name: bucket.name })),
  });
  await s3rver.configureBuckets();
  const handle = s3rver.callback();
  let seeding = true;
  const server = http.createServer(async (req, res) => {
    try {
      if (!seeding) fs.writeSync(log, `${req.method} ${req.url}\n`);
      const auth = parseAuthorization(req.headers.authorization);
      if (req.headers.authorization !== undefined) {
        if (!auth) return refuse(res, 'AuthorizationHeaderMalformed', 'The authorization header is malformed.');
        const expected = await expectedSignature(req, auth);
        if (expected !== null && expected !== auth.signature)
          return refuse(res, 'SignatureDoesNotMatch', 'The request signature we calculated does not match the signature you provided.');
      }
      const stuck = stuckListingOf(req);
      if (stuck !== undefined) return answerStuckListing(res, stuck);
      const growing = growingListingOf(req);
      if (growing !== undefined) return answerGrowingListing(res, growing);
      handle(req, res);
    } catch (error) {
      res.writeHead(500);
      res.end(String(error));
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await seedBuckets(port);
  seeding = false;

  const stop = () => {
    server.close();
    fs.rmSync(directory, { recursive: true, force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  process.stdin.on('end', stop);
  process.stdin.resume();
  process.stdout.write(`READY ${port}\n`);
}

main().catch(error => {
  process.stderr.write(`s3testserver: ${error.stack || error}\n`);
  process.exit(1);
});
