import puppeteer from 'puppeteer-core';
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox','--enable-unsafe-swiftshader','--disable-gpu','--disable-quic','--no-first-run','--disable-background-networking','--disable-component-update','--disable-sync']});
const page = await browser.newPage();
await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile'});
page.on('console', m => console.log('console:', m.text()));
page.on('pageerror', e => console.log('pageerror:', e.message));
await page.goto('http://127.0.0.1:8431/', {waitUntil: 'load'});
await new Promise(r => setTimeout(r, 6000));
console.log(JSON.stringify(await page.evaluate(() => window.formhandState && window.formhandState())));
await page.screenshot({path: '/tmp/U-shot.png'});
await browser.close();
